#pragma once
/// The fast path of ParseJsonDocument: a single pass over well-formed JSON straight into a
/// JsonDocument, with the values, number kinds and duplicate-key rule nlohmann's own parser gives. It refuses
/// (returns false) anything else, including text it could parse but would rather not judge
/// (a number strtod must round, nesting past kMaxJsonNesting); the caller then asks nlohmann's
/// parser, which gives the same value or the error with its place.
#include <string>

#include "engine/JsonDocument.h"

namespace qv {

/// Parses all of `text` (one value, whitespace around it, an optional UTF-8 byte-order mark
/// first) into `out`, which keeps the text. On false `out`'s root is null.
bool ParseWellFormedJson(std::string text, JsonDocument& out);

}  // namespace qv
