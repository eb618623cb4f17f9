/*
 * Holds qv::ParseWellFormedJson to the results of nlohmann::json. A text that should parse goes
 * through SameAsLibrary, which reads it with both parsers, turns the fast document into a library
 * value and lets Same walk the two trees side by side. A text that should fail must be refused by
 * both parsers. The inputs are hand-picked edge cases, strings generated with a break at shifting
 * offsets, and the .json files under assets.
 */
#include "engine/JsonParse.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/JsonRead.h"

using nlohmann::json;
using qv::ParseWellFormedJson;

namespace {

// Equal values of the same kinds all the way down: the library's own == calls 1, 1u and 1.0
// equal, and the loader tells them apart.
::testing::AssertionResult Same(const json& a, const json& b, const std::string& where = "$") {
    // The library keeps signed, unsigned and floating numbers as separate types, so this check
    // parts 7 (unsigned) from 7.0 (float) before any value is compared.
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << where << ": " << a.type_name() << " against " << b.type_name();
    switch (a.type()) {
        case json::value_t::object: {
            if (a.size() != b.size())
                return ::testing::AssertionFailure() << where << ": member counts differ";
            // Objects are held sorted by key, so equal ones line up pair by pair whatever order
            // the text had. Only a's end is tested: the size check above keeps ib in range.
            for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
                if (ia.key() != ib.key()) return ::testing::AssertionFailure() << where << ": keys differ";
                if (auto r = Same(*ia, *ib, where + "." + ia.key()); !r) return r;
            }
            return ::testing::AssertionSuccess();
        }
        case json::value_t::array: {
            if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": lengths differ";
            for (std::size_t i = 0; i < a.size(); ++i)
                if (auto r = Same(a[i], b[i], where + "[" + std::to_string(i) + "]"); !r) return r;
            return ::testing::AssertionSuccess();
        }
        // Compared by bits because == calls 0.0 and -0.0 equal; a parser that dropped the sign of
        // "-0.0" would pass otherwise.
        case json::value_t::number_float:
            if (std::bit_cast<std::uint64_t>(a.get<double>()) !=
                std::bit_cast<std::uint64_t>(b.get<double>()))
                return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
            return ::testing::AssertionSuccess();
        default:
            if (a != b)
                return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
            return ::testing::AssertionSuccess();
    }
}

::testing::AssertionResult SameAsLibrary(const std::string& text) {
    // A refusal by the fast parser is reported first. json::parse throws on bad text, so callers
    // pass texts the library should accept.
    qv::JsonDocument fast;
    if (!ParseWellFormedJson(text, fast)) return ::testing::AssertionFailure() << "refused";
    return Same(qv::ToLibraryJson(fast.Root()), json::parse(text));
}

}  // namespace

TEST(JsonParse, ValuesAndNumberKindsAsTheLibraryGives) {
    const char* docs[] = {
        "0",
        "-0",
        "7",
        "-7",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999",
        "-99999999999999999999",
        "0.5",
        "-0.0",
        "1e3",
        "1E+3",
        "2.5e-3",
        "123456789012345678901234567890",
        "0.1",
        "0.3",
        "1.7976931348623157e308",
        "4.9e-324",
        "1e-400",
        "9007199254740993",
        "9007199254740993.0",
        "3.14159265358979323846",
        "1234567.1234567",
        "1e22",
        "1e23",
        "12345e-30",
        "0.000001",
        "100e00001",
        R"("")",
        R"("plain")",
        R"("\" \\ \/ \b \f \n \r \t")",
        R"("\u00e9\u20AC\ud83d\ude00\u0000")",
        "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"",
        "true",
        "false",
        "null",
        "[]",
        "{}",
        " \t\r\n[ 1 , 2.0 , -3 , \"x\" , [ ] , { } ] \n",
        R"({"b": 1, "a": [true, null], "c": {"d": "e"}})",
        R"({"k": 1, "k": 2})",
        R"({"z": 1, "k": 1, "a": 2, "k": [3], "b": {"y": 0, "x": 1}, "a": {}})",
        R"({"\u0041b": 1, "Ab": 2, "\u00e9": 3, "e": 4})",
        R"({"a very long key that needs its own heap block": "and a long value too"})",
        "\xEF\xBB\xBF{\"bom\": 1}",
    };
    for (const char* doc : docs) EXPECT_TRUE(SameAsLibrary(doc)) << doc;
}

// Strings and spaces are read in runs: an escape, a multi-byte character, a control
// character or the end at every place in a run, and indentation of every width.
TEST(JsonParse, RunsBrokenAtEveryPlace) {
    const std::string breaks[] = {"\\\"", "\\n", "\xc3\xa9", "\xf0\x9f\x98\x80", "\\u0041", ""};
    for (std::size_t k = 0; k <= 20; ++k) {
        for (const std::string& b : breaks) {
            // With k = 3 and the \n escape this is ["aaa\nbbbbbbbbb",   1]: the break and the end
            // of the spaces both move one place further with each k.
            const std::string doc =
                "[\"" + std::string(k, 'a') + b + std::string(9, 'b') + "\"," + std::string(k, ' ') + "1]";
            EXPECT_TRUE(SameAsLibrary(doc)) << doc;
        }
        qv::JsonDocument fast;
        // The b's are added as a separate string because b is a hex digit and would be swallowed
        // by the \x01 escape inside one literal.
        const std::string control = "\"" + std::string(k, 'a') + "\x01" + std::string(9, 'b') + "\"";
        EXPECT_FALSE(ParseWellFormedJson(control, fast)) << k;
        const std::string stray = "\"" + std::string(k, 'a') + "\xff" + std::string(9, 'b') + "\"";
        EXPECT_FALSE(ParseWellFormedJson(stray, fast)) << k;
    }
}

// Everything the library refuses is refused here too, so ParseJson reports it with its place;
// nothing it accepts is refused but the numbers past a double.
TEST(JsonParse, RefusesWhatTheLibraryRefuses) {
    const char* docs[] = {
        "",
        " ",
        "[",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{1:2}",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "1e+",
        "+1",
        "tru",
        "nul",
        "True",
        "[1] x",
        "\"open",
        "\"tab\there\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\xc3\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\x80\"",
        "\xEF\xBB",
        "1e999",
        "-1e999",
        "[1]]",
        "{\"a\":1}}",
        "/**/1",
        "NaN",
        "Infinity",
    };
    for (const char* doc : docs) {
        qv::JsonDocument fast;
        EXPECT_FALSE(ParseWellFormedJson(doc, fast)) << doc;
        // Checks the list itself: accept gives false for bad text without throwing.
        EXPECT_FALSE(json::accept(doc)) << doc;
    }
    // Arrays one level past the limit are refused; cutting one bracket off each end leaves exactly
    // the limit, which must parse. With a limit of 3, [[[[]]]] fails and [[[]]] passes.
    std::string deep(qv::kMaxJsonNesting + 1, '[');
    deep += std::string(qv::kMaxJsonNesting + 1, ']');
    qv::JsonDocument fast;
    EXPECT_FALSE(ParseWellFormedJson(deep, fast));
    EXPECT_TRUE(SameAsLibrary(deep.substr(1, deep.size() - 2)));
}

// Every data file the game ships reads to the value the library reads.
TEST(JsonParse, EveryShippedFileAsTheLibraryReadsIt) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUORVEL_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(SameAsLibrary(text.str())) << entry.path();
        ++files;
    }
    // Without a floor the test would pass on a folder holding no .json files.
    EXPECT_GT(files, 10);
}
