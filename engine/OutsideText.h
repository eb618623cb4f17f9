#pragma once
/// Bytes from outside the program (level data, input scripts, tables, command lines) handled
/// safely: files read whole only under a size limit, and quoted input made printable before it
/// goes into a log or error line, so a hostile file can neither exhaust memory on reading nor
/// drive the terminal that shows its error.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

/// `text` with every byte that could upset a terminal or a log line written as `\xNN`: control
/// bytes (below 0x20, DEL), C1 controls (U+0080 to U+009F) and bytes that are not valid UTF-8.
/// Tab and newline are escaped too (`\t`, `\n`, `\r`): an error line stays one line.
std::string Printable(std::string_view text);

/// At most about `maxBytes` bytes of `text` (cut at a character, "..." added when cut), printable.
std::string PrintableExcerpt(std::string_view text, std::size_t maxBytes = 40);

/// PrintableExcerpt in double quotes: how an error line shows the word it could not read, so an
/// empty or odd one is still seen for what it is (`got "x\x1b"`).
std::string QuotedExcerpt(std::string_view text, std::size_t maxBytes = 40);

/// A size as people read it: "64 MiB", "1.5 KiB", "12 bytes".
std::string SizeText(std::uintmax_t bytes);

/// The whole regular file `file`. Throws qv::Error "FILE: cause" when it cannot be read, is not a
/// regular file (a folder, a pipe, a device), or holds more than `maxBytes` bytes; the size is
/// checked before anything is read, so a huge or sparse file costs no memory. `what` names the
/// kind of file in the message ("a scene file").
std::string ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view what);

}  // namespace qv
