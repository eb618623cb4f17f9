/*
 * Splits text into numbered lines and words, and converts words to numbers. A caller loops on
 * Next, cuts Line into Words, gives them to ParseNumber and calls Fail for one it refuses, which
 * names the line Next last reached.
 */
#include "replay/LineReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/Error.h"

namespace qv {

bool LineReader::Next() {
    // Greater, not equal: "a\n" has size 2, and after the line "a" start_ is 2, which still yields
    // one empty line; start_ is then 3 and the walk ends.
    if (start_ > text_.size()) return false;
    size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(start_, end - start_);
    start_ = end + 1;
    ++number_;
    return true;
}

void LineReader::Fail(const std::string& cause) const {
    throw Error(name_ + ":" + std::to_string(number_) + ": " + cause);
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

std::string_view WithoutComment(std::string_view line) {
    return line.substr(0, line.find('#'));
}

bool ParseNumber(const std::string& word, double& out) {
    char* end = nullptr;
    // When nothing converts, end stays at the word's start, so an empty word would pass the test
    // for the closing zero without the check on empty(). The output is written even when the
    // result is false.
    out = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(out);
}

bool ParseNumber(const std::string& word, float& out) {
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

bool ParseNumber(const std::string& word, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on failure but does not clear it on success; a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    out = std::strtoll(word.c_str(), &end, 10);
    // strtoll saturates a number too long for it; that is a mistake to name, not a value to use.
    return !word.empty() && *end == '\0' && errno == 0;
}

bool ParseNumber(const std::string& word, uint64_t& out, int base) {
    // strtoull would take "-1" for the largest number.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(word.c_str(), &end, base);
    return *end == '\0' && errno == 0;
}

}  // namespace qv
