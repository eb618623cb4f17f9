#pragma once
/// Errors of level data: the message always starts with the file, then the JSON path.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Error.h"

namespace qv {

/// A level-data error whose text already names the file and the JSON path ("FILE: PATH: cause").
class LoadError : public Error {
  public:
    using Error::Error;
};

/// Throws LoadError "file: path: cause" ("file: cause" when the path is empty).
[[noreturn]] void ThrowLoadError(const std::string& file, const std::string& path, const std::string& cause);

/// Reads and parses a JSON file; a missing file or a syntax error is a LoadError that names the
/// file and the line.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);

/// Joins a JSON path and a member name: ("", "children[0]") -> "children[0]", ("a", "b") -> "a.b".
std::string JoinPath(const std::string& base, const std::string& member);

}  // namespace qv
