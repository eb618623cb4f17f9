#pragma once
/// The fast path of ParseJson: a single pass over well-formed JSON straight into the DOM, with
/// the values, number kinds and duplicate-key rule nlohmann's own parser gives. It refuses
/// (returns false) anything else, including text it could parse but would rather not judge
/// (a number strtod must round, nesting past kMaxJsonNesting); the caller then asks nlohmann's
/// parser, which gives the same value or the error with its place.
#include <nlohmann/json.hpp>
#include <string_view>

namespace qv {

/// Parses all of `text` (one value, whitespace around it, an optional UTF-8 byte-order mark
/// first) into `out`. On false `out` holds a partial value.
bool ParseWellFormedJson(std::string_view text, nlohmann::json& out);

}  // namespace qv
