#pragma once
/// How a recording writes what is not a plain word (a preference key or text, a scene name, the
/// language) as one word, and reads it back; shared by the recorder and the reader so the two
/// never drift apart.
#include <string>

namespace qv {

/// The first line of every recording, before its format number.
constexpr const char* kRecordingFormatLine = "# quorvel recording";

/// `s` as one word: backslash, space, tab, newline and carriage return are escaped (`\\`, `\s`,
/// `\t`, `\n`, `\r`), and the empty text is "\0".
std::string EscapeWord(const std::string& s);
/// What EscapeWord made `word` from; false for an escape it never writes.
bool UnescapeWord(const std::string& word, std::string& out);

}  // namespace qv
