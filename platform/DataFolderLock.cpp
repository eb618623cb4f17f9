#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Error.h"
#include "engine/Log.h"

namespace qv {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    // NOFOLLOW: a planted link must not make us create or truncate a file elsewhere.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        Log("Data folder " + folder.string() + ": cannot make the lock file " + file.string() + " (" +
            std::strerror(errno) + "); running without the one-copy check");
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

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock; the file stays for the next run
}

}  // namespace qv
