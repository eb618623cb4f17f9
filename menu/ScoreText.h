#pragma once
/// ScoreText: scores as the menu and the share texts show them, digits grouped in threes from
/// the right with spaces. The same result under every system locale: nothing here reads it.
#include <string>
#include <string_view>

class ScoreText {
  public:
    /// Inserts a space before every third character from the right, never at the very start:
    /// "1234567" -> "1 234 567", "123456" -> "123 456", "-123" -> "- 123" (the minus sign counts
    /// as a character); three characters or fewer come back unchanged. Counts code points.
    static std::string NormalizeTextScore(std::string_view score);

    /// Three characters or fewer come back unchanged, unparsed; anything longer must be a
    /// 64-bit integer (optional sign, surrounding white space allowed) and comes back with its
    /// thousands grouped by spaces: "1234567" -> "1 234 567", "-1000" -> "-1 000". Throws
    /// qv::Error for a text that is not such an integer.
    static std::string FormatNum(std::string_view str);
};
