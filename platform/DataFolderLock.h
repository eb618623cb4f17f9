#pragma once
/// One copy of the game per data folder. Two copies writing one preferences store would each
/// keep their own mirror and overwrite the other's progress, so the first copy holds an
/// exclusive lock (flock) on `quorvel.lock` in the folder for as long as it runs, and a second
/// one is refused at start. The lock goes with the process, also when it is killed.
#include <filesystem>

namespace qv {

class DataFolderLock {
  public:
    /// Takes the lock of `folder` (made if missing). Throws qv::Error "the game is already
    /// running with the data folder FOLDER" when another process holds it. A folder where no
    /// lock file can be made (read-only) is not an error: nothing can be saved there either, and
    /// the preferences store says so itself; the lock then holds nothing.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Makes sure the lock file still is the one locked (the store opening calls it): one that
    /// was removed or replaced is locked again, and another copy holding it by now throws as at
    /// start.
    void CheckAgain();

    /// Whether the lock is held (false for a folder that could take no lock file).
    bool Held() const { return fd_ >= 0; }

    /// The lock file's name inside the folder.
    static constexpr const char* kFileName = "quorvel.lock";

  private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace qv
