#pragma once
/// What reading an input script and reading a recording share: both are texts of numbered lines
/// of words, their numbers are in the C library's forms, and every complaint about one names the
/// file and the line ("NAME:LINE: cause").
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

/// Walks `text` line by line, numbering from 1.
class LineReader {
  public:
    LineReader(std::string_view text, std::string name) : text_(text), name_(std::move(name)) {}
    /// Moves to the next line; false past the last. A text that ends in a newline ends in an
    /// empty line, and an empty text is one empty line.
    bool Next();
    std::string_view Line() const { return line_; }
    int Number() const { return number_; }
    /// Throws qv::Error "NAME:LINE: cause" for the current line.
    [[noreturn]] void Fail(const std::string& cause) const;

  private:
    std::string_view text_;
    std::string name_;
    size_t start_ = 0;
    std::string_view line_;
    int number_ = 0;
};

/// The words of `text`: what lies between spaces, tabs and carriage returns.
std::vector<std::string> Words(std::string_view text);

/// `line` before its first '#': what an input script reads of a line.
std::string_view WithoutComment(std::string_view line);

/// `word` as a number when the whole word is one, read by the C library's strto* functions. Each
/// form takes what its fields need: a double only when finite ("1e3", "0x1p3" and "+1" are
/// numbers); a float also "inf", "nan" and values beyond its range; a long long in decimal, a
/// sign allowed, within its range; an unsigned 64-bit number without a sign, in `base` (16 also
/// takes a "0x" before the digits), within its range.
bool ParseNumber(const std::string& word, double& out);
bool ParseNumber(const std::string& word, float& out);
bool ParseNumber(const std::string& word, long long& out);
bool ParseNumber(const std::string& word, uint64_t& out, int base = 10);

}  // namespace qv
