/*
 * Turns a text into one word without blanks or line breaks, and back. Both directions go character
 * by character with backslash as the only lead-in, so the two switches must change together.
 */
#include "replay/RecordingText.h"

namespace qv {

std::string EscapeWord(const std::string& s) {
    // An empty word could not be seen on a line. A text that really is a backslash and a zero
    // comes out with the backslash doubled, so the two stay apart.
    if (s.empty()) return "\\0";
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ' ':
                out += "\\s";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// On false, `out` holds what was decoded up to the bad escape.
bool UnescapeWord(const std::string& word, std::string& out) {
    out.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            out += word[i];
            continue;
        }
        // Steps onto the letter after the backslash; a word ending in a lone backslash fails here.
        if (++i == word.size()) return false;
        switch (word[i]) {
            case '\\':
                out += '\\';
                break;
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace qv
