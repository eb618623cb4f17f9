// Composite formatting of table texts, as String.Format does it.
#include "localisation/CompositeFormat.h"

#include <gtest/gtest.h>

#include "engine/Error.h"

namespace {
// Fixes the argument at 64 bits, which the cases depend on: INT64_MIN prints whole and -1 in
// hexadecimal gives sixteen F digits.
FormatArg I(int64_t v) {
    return FormatArg{v};
}
}  // namespace

TEST(CompositeFormat, ReplacesPlaceholders) {
    // Doubled braces are taken from left to right: in "{{{0}}}" the first two give "{", then {0}
    // gives 5, then the last two give "}". A width is a minimum, so "long" is not cut to 2. With
    // G2, 99999 rounds up to 1E+05; with g3, -1000 turns to exponent form because its exponent 3
    // is not below the precision.
    const std::vector<std::tuple<std::string, FormatArgs, std::string>> cases = {
        {"", {}, ""},
        {"plain", {}, "plain"},
        {"{0}", {I(7)}, "7"},
        {"{1}-{0}-{1}", {I(1), "b"}, "b-1-b"},
        {"{{0}} {{{0}}}", {I(5)}, "{0} {5}"},
        {"}}{{", {}, "}{"},
        {"{0,5}|{0,-5}|", {I(42)}, "   42|42   |"},
        {"{0, -4 }|{0 }", {"ab"}, "ab  |ab"},
        {"[{0,3}]", {"\xE6\xAD\xBB"}, "[  \xE6\xAD\xBB]"},  // width counts characters
        {"{0,2}", {"long"}, "long"},
        {"{0:D5}|{0:d}|{1:D3}", {I(42), I(-7)}, "00042|42|-007"},
        {"{0:N0}|{1:N0}|{2:N}|{3:n1}", {I(1234567), I(-1000), I(999), I(12)}, "1,234,567|-1,000|999.00|12.0"},
        {"{0:F}|{0:F0}", {I(3)}, "3.00|3"},
        {"{0:X}|{0:x4}|{1:X}", {I(255), I(-1)}, "FF|00ff|FFFFFFFFFFFFFFFF"},
        {"{0:G}|{0:G5}|{1:G2}|{2:g3}", {I(123456), I(99999), I(-1000)}, "123456|1.2346E+05|1E+05|-1e+03"},
        {"{0:ignored}", {"text"}, "text"},
        {"{0,6:D3}", {I(5)}, "   005"},
        {"{0}", {I(INT64_MIN)}, "-9223372036854775808"},
        {"{0:}", {I(3)}, "3"},
    };
    for (const auto& [format, args, expected] : cases) {
        EXPECT_EQ(CompositeFormat::Format(format, args), expected) << format;
    }
}

TEST(CompositeFormat, MalformedTextsAndMissingArgumentsAreErrors) {
    // Indexes count from zero, so "{2}" needs three arguments. Oversized indexes, widths and
    // precisions are refused as well as broken syntax.
    const std::vector<std::pair<std::string, FormatArgs>> cases = {
        {"{0}", {}},
        {"{2}", {I(1), I(2)}},
        {"a { b", {I(1)}},
        {"a } b", {I(1)}},
        {"{", {I(1)}},
        {"}", {I(1)}},
        {"{0", {I(1)}},
        {"{}", {I(1)}},
        {"{ 0}", {I(1)}},
        {"{-1}", {I(1)}},
        {"{0,}", {I(1)}},
        {"{0,x}", {I(1)}},
        {"{0:D{1}}", {I(1), I(2)}},
        {"{0:Q}", {I(1)}},
        {"{0:D100}", {I(1)}},
        {"{0,1000000}", {I(1)}},
        {"{1000000}", {I(1)}},
    };
    for (const auto& [format, args] : cases) {
        EXPECT_THROW(CompositeFormat::Format(format, args), qv::Error) << format;
    }
}

TEST(CompositeFormat, ListsThePlaceholdersATextUses) {
    // The indexes come back sorted and without repeats: 1, 0, 1 gives 0, 1, while the escaped
    // {{5}} does not count.
    EXPECT_EQ(CompositeFormat::Placeholders("{1} {0:D2} {1,3} {{5}}"), (std::vector<int>{0, 1}));
    EXPECT_EQ(CompositeFormat::Placeholders("none {{}}"), std::vector<int>{});
    EXPECT_THROW(CompositeFormat::Placeholders("bad {"), qv::Error);
}
