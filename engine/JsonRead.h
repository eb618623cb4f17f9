#pragma once
/// JSON from outside the program, read with limits: nesting is bounded (a file of 100,000 `[`
/// would otherwise overflow the stack of whatever walks it), every error names the place in the
/// text, and values quoted in messages are short excerpts, never a whole dump.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/JsonDocument.h"

namespace qv {

/// Deepest nesting of arrays and objects that level data may use. Deep enough for any real
/// tree (objects nest 512 levels before the loader refuses them, two brackets each); shallow
/// enough that copying or printing a value stays far from the end of the stack.
constexpr std::size_t kMaxJsonNesting = 2000;

/// Parses `text`. Throws qv::Error "NAME: invalid JSON at line L, column C: cause" for a syntax
/// error, a number beyond a double's range or nesting deeper than kMaxJsonNesting.
nlohmann::json ParseJson(std::string_view text, const std::string& name);

/// Parses `text` into a document of its own, with the same values and errors as ParseJson.
std::shared_ptr<const JsonDocument> ParseJsonDocument(std::string text, const std::string& name);

/// A short excerpt of `v` for an error line, in the compact form nlohmann's dump() writes: at
/// most about `maxBytes` (cut with "..."), printable (see Printable), and built without walking
/// more of a large or deep value than it shows.
std::string JsonExcerpt(const JsonValue& v, std::size_t maxBytes = 40);

}  // namespace qv
