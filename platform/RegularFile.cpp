/*
 * Opens, reads and replaces regular files while refusing links and special files. OpenRegularFile
 * is the common way in for reading and for the temporary file; WriteFileWhole asks MayReplace
 * about both the target and the temporary name before it writes, syncs, closes and renames, in
 * that order.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/Error.h"

namespace qv {
namespace fs = std::filesystem;

int OpenRegularFile(const fs::path& path, int flags, std::string& why, int mode) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a peer; it is taken off again once
    // the type is known.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP ? "a symbolic link" : std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the one used even if the
    // name changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A file longer than `maxBytes` gives just its start, still with true. The buffer takes the full
// `maxBytes` up front, then shrinks to what was read.
bool ReadRegularFile(const fs::path& path, std::size_t maxBytes, std::string& text, std::string& why) {
    const int fd = OpenRegularFile(path, O_RDONLY, why);
    if (fd < 0) return false;
    text.assign(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, text.data() + got, maxBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    ::close(fd);
    return true;
}

bool MayReplace(const fs::path& path, std::string& why) {
    struct stat st {};
    // lstat looks at a link itself, not its target. A missing path returns true and leaves `why`
    // alone; another error fills it and yields false.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || (why = std::strerror(errno), false);
    if (S_ISREG(st.st_mode)) return true;
    why = S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    return false;
}

namespace {
// One write may take only part of the bytes, so the rest is offered again.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 sets no errno, and the caller reports errno as the cause.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
}  // namespace

void WriteFileWhole(const fs::path& path, std::string_view bytes) {
    const auto fail = [&](const std::string& cause) {
        throw Error(path.string() + ": not written (" + cause + ")");
    };
    std::string why;
    if (!MayReplace(path, why)) fail("what is there is " + why);
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) fail("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
    }
    fs::path temp = path;
    // "shot.png" is written as "shot.png.part" in the same folder, so the rename stays within one
    // file system. A regular file left under that name is truncated.
    temp += ".part";
    if (!MayReplace(temp, why)) fail(temp.string() + " is " + why);
    const int fd = OpenRegularFile(temp, O_WRONLY | O_CREAT | O_TRUNC, why);
    if (fd < 0) fail(why);
    // Delayed allocation may report a full disk only when the bytes go to it: fsync before the
    // rename, so a file in place is a whole one.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno. A failed close counts as a failed write too.
    const int writeErr = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    const int cause = writeErr ? writeErr : closed ? 0 : errno;
    if (cause) {
        fs::remove(temp, ec);
        fail(std::strerror(cause));
    }
    fs::rename(temp, path, ec);
    if (ec) {
        // A second error code keeps the rename's cause in `ec` for the message.
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(ec.message());
    }
}

}  // namespace qv
