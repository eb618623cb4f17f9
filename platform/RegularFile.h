#pragma once
/// Files the game opens in folders others may write to (the data folder, a target given on the
/// command line): never through a symbolic link, never anything but a regular file, and never a
/// wait on a FIFO or a device planted under the name.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

/// Opens `path` with `flags` (open(2) flags; O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added) and
/// keeps it only when it is a regular file; the descriptor blocks as usual. -1 otherwise, with
/// `why` saying so ("a symbolic link", "not a regular file", the system's cause) and errno kept
/// (ENOENT for a missing file).
int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& why, int mode = 0644);

/// The first `maxBytes` of the regular file `path`; false with `why` when it is missing (errno
/// ENOENT) or cannot be opened.
bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
                     std::string& why);

/// Whether `path` may be replaced by a file: it is missing or is a regular file (a link, a
/// folder, a device or a FIFO is not). `why` says what it is otherwise.
bool MayReplace(const std::filesystem::path& path, std::string& why);

/// Writes `bytes` to a temporary file in `path`'s folder (made if missing) and renames it over
/// `path` once it is written whole and on the disk. Throws qv::Error "PATH: not written (cause)"; on failure
/// the old file is untouched and no temporary file is left.
void WriteFileWhole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qv
