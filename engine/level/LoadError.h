#pragma once
/// Errors of level data: the message always starts with the file, then the JSON path.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Error.h"
#include "engine/JsonDocument.h"

namespace qv {

/// A level-data error whose text already names the file and the JSON path ("FILE: PATH: cause").
class LoadError : public Error {
  public:
    using Error::Error;
};

/// Throws LoadError "file: path: cause" ("file: cause" when the path is empty).
[[noreturn]] void ThrowLoadError(const std::string& file, const std::string& path, const std::string& cause);

/// Largest level-data file (scene, template, clip, build list) the loader reads. A real scene is a
/// few hundred kilobytes; the limit is checked before reading, so a huge file costs no memory.
constexpr std::uintmax_t kMaxLevelFileBytes = std::uintmax_t{64} << 20;

/// Reads and parses a JSON file; a missing, unreadable or too large file, a syntax error, a
/// number out of range and nesting beyond kMaxJsonNesting are LoadErrors that name the file
/// (and the line and column). `what` names the kind of file for the size message.
std::shared_ptr<const JsonDocument> ReadJsonFile(const std::filesystem::path& file,
                                                 std::string_view what = "a level-data file");

/// Joins a JSON path and a member name: ("", "children[0]") -> "children[0]", ("a", "b") -> "a.b".
std::string JoinPath(const std::string& base, const std::string& member);

}  // namespace qv
