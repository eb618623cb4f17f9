#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/Error.h"
#include "engine/Log.h"
#include "platform/RegularFile.h"

namespace qv {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    folder_ = folder;
    // A planted link must not make us create a file elsewhere, nor a FIFO hold the start.
    std::string why;
    fd_ = OpenRegularFile(file, O_RDWR | O_CREAT, why);
    if (fd_ < 0) {
        Log("Data folder " + folder.string() + ": cannot make the lock file " + file.string() + " (" + why +
            "); running without the one-copy check");
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
        throw Error("the game is already running with the data folder " + folder.string());
    Log("Data folder " + folder.string() + ": cannot lock " + file.string() + " (" + std::strerror(error) +
        "); running without the one-copy check");
}

void DataFolderLock::CheckAgain() {
    if (fd_ < 0) return;
    struct stat held {};
    struct stat named {};
    const std::filesystem::path file = folder_ / kFileName;
    if (::fstat(fd_, &held) == 0 && ::lstat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return;
    // The file was removed or replaced: a second copy could lock a new one. Lock the one that
    // is there now, as a fresh start would.
    Log("Data folder " + folder_.string() + ": the lock file was removed or replaced; taking it again");
    ::close(fd_);
    fd_ = -1;
    DataFolderLock again(folder_);
    std::swap(fd_, again.fd_);
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock; the file stays for the next run
}

}  // namespace qv
