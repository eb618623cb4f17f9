#pragma once
/// A fresh folder for one test, named after the running case so a failure's leftovers are easy to
/// find: <temp>/quorvel-<Suite>-<Test>-XXXXXX. It goes with its content at scope end unless the
/// case failed or QUORVEL_KEEP_TEMP is set in the environment; a kept folder is named on stderr.
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::test {

class TempFolder {
  public:
    /// `label` names the folder outside a test case (or adds to the case's name when given).
    explicit TempFolder(std::string_view label = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
    std::string String() const { return path_.string(); }

    /// Writes `bytes` to `relative` (its folders made first); returns the file's path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;
    /// The whole content of `file` (any path), or "" when it cannot be read.
    static std::string Read(const std::filesystem::path& file);

  private:
    std::filesystem::path path_;
};

}  // namespace qv::test
