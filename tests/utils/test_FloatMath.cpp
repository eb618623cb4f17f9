// The game's own elementary functions against the C library's double ones rounded to float: the
// same value but for the rare input next to a rounding boundary, and the C functions' answers at
// zeros, infinities, NaN and the ends of each range.
#include "utils/FloatMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace g::utils {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPiF = std::numbers::pi_v<float>;

// Counts the representable floats between two values: 0 when equal, 1 for neighbours. The two
// zeros count as equal, so their signs need a bitwise check elsewhere.
int64_t UlpsApart(float a, float b) {
    // Bit patterns ordered as the values are, so neighbours differ by one.
    auto ordered = [](float f) {
        const auto i = std::bit_cast<int32_t>(f);
        // Negative floats have patterns that grow as the value falls, so they are mirrored below
        // zero: -0 is INT32_MIN and maps to 0, and the next float down is INT32_MIN + 1 and maps
        // to -1. The 64-bit type keeps the distance between far ends from overflowing.
        return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
    };
    return std::llabs(ordered(a) - ordered(b));
}

// One row of the sweep. The references are lambdas because the std functions are overloaded, and
// the lambda's parameter picks the double version.
struct OneArgument {
    const char* name;
    float (*own)(float);
    double (*reference)(double);
    float lowest, highest;  ///< the magnitudes swept, both signs
};

TEST(FloatMath, EachFunctionIsTheRoundedDoubleResultAcrossItsRange) {
    // The upper ends stay just inside each function's finite range: e^x passes the largest float
    // near 88.72 and 2^x at 128. For Sin and Cos, 1.6e6 lies just below 2^20 quarter turns, about
    // 1.647e6. Log2 starts among the subnormals.
    const OneArgument cases[] = {
        {"Sin", Sin, [](double x) { return std::sin(x); }, 1e-30f, 1.6e6f},
        {"Cos", Cos, [](double x) { return std::cos(x); }, 1e-30f, 1.6e6f},
        {"Asin", Asin, [](double x) { return std::asin(x); }, 1e-30f, 1},
        {"Acos", Acos, [](double x) { return std::acos(x); }, 1e-30f, 1},
        {"Exp", Exp, [](double x) { return std::exp(x); }, 1e-30f, 88.7f},
        {"Exp2", Exp2, [](double x) { return std::exp2(x); }, 1e-30f, 127.9f},
        {"Log2", Log2, [](double x) { return std::log2(x); }, 1e-44f, 3e38f},
    };
    for (const OneArgument& c : cases) {
        long swept = 0, inexact = 0;
        const uint32_t from = std::bit_cast<uint32_t>(c.lowest), to = std::bit_cast<uint32_t>(c.highest);
        // Stepping through bit patterns samples each power of two equally, with about 2046 points
        // in each (2^23 / 4099). The odd step also varies the lowest mantissa bits.
        for (uint64_t bits = from; bits <= to; bits += 4099) {
            for (const float sign : {1.0f, -1.0f}) {
                const float x = sign * std::bit_cast<float>(static_cast<uint32_t>(bits));
                const double want = c.reference(x);
                if (std::isnan(want)) continue;  // Log2 below zero: the special cases below
                const float got = c.own(x);
                ++swept;
                // One step off is tolerated for a single result; the count below limits how often
                // that may happen.
                ASSERT_LE(UlpsApart(got, static_cast<float>(want)), 1) << c.name << "(" << x << ") = " << got;
                if (got != static_cast<float>(want)) ++inexact;
            }
        }
        // Makes sure the sweep really ran, and leaves the limit below room for at least ten
        // inexact results.
        EXPECT_GT(swept, 100000) << c.name;
        EXPECT_LE(inexact, swept / 10000) << c.name << ": too many results off the rounded one";
    }
}

TEST(FloatMath, Atan2IsTheRoundedDoubleResultInEveryQuadrant) {
    long swept = 0, inexact = 0;
    // 0x7f800000 is the pattern of infinity, so each axis covers zero and the finite magnitudes at
    // 2140 points. With four sign pairs that makes about 18 million calls. The two steps differ so
    // that y and x do not move through the same patterns.
    for (uint64_t ybits = 0; ybits < 0x7f800000; ybits += 1000003) {
        for (uint64_t xbits = 0; xbits < 0x7f800000; xbits += 999983) {
            for (const float sy : {1.0f, -1.0f}) {
                for (const float sx : {1.0f, -1.0f}) {
                    const float y = sy * std::bit_cast<float>(static_cast<uint32_t>(ybits));
                    const float x = sx * std::bit_cast<float>(static_cast<uint32_t>(xbits));
                    const float want = static_cast<float>(std::atan2(double{y}, double{x}));
                    const float got = Atan2(y, x);
                    ++swept;
                    ASSERT_LE(UlpsApart(got, want), 1) << "Atan2(" << y << ", " << x << ") = " << got;
                    if (got != want) ++inexact;
                }
            }
        }
    }
    EXPECT_LE(inexact, swept / 10000);
}

TEST(FloatMath, ZerosInfinitiesAndNaNGiveTheCFunctionsAnswers) {
    struct Case {
        const char* what;
        float got, want;
    };
    // Some rows sit right at a limit. e^89 is about 4.5e38, above the largest float, so it gives
    // infinity. e^-104 is about 6.8e-46, just under half the smallest subnormal, so it rounds to
    // 0.
    const Case cases[] = {
        {"Sin(-0)", Sin(-0.0f), -0.0f},
        {"Cos(0)", Cos(0.0f), 1},
        {"Sin(inf)", Sin(kInf), kNaN},
        {"Cos(NaN)", Cos(kNaN), kNaN},
        {"Asin(-0)", Asin(-0.0f), -0.0f},
        {"Asin(1)", Asin(1), kPiF / 2},
        {"Asin(1.5)", Asin(1.5f), kNaN},
        {"Acos(1)", Acos(1), 0},
        {"Acos(-1)", Acos(-1), kPiF},
        {"Acos(-2)", Acos(-2), kNaN},
        {"Atan2(0, 0)", Atan2(0.0f, 0.0f), 0.0f},
        {"Atan2(-0, 0)", Atan2(-0.0f, 0.0f), -0.0f},
        {"Atan2(0, -0)", Atan2(0.0f, -0.0f), kPiF},
        {"Atan2(-0, -1)", Atan2(-0.0f, -1), -kPiF},
        {"Atan2(1, -0)", Atan2(1, -0.0f), kPiF / 2},
        {"Atan2(-1, 0)", Atan2(-1, 0.0f), -kPiF / 2},
        {"Atan2(1, inf)", Atan2(1, kInf), 0.0f},
        {"Atan2(-1, -inf)", Atan2(-1, -kInf), -kPiF},
        {"Atan2(inf, 3)", Atan2(kInf, 3), kPiF / 2},
        {"Atan2(-inf, inf)", Atan2(-kInf, kInf), -kPiF / 4},
        {"Atan2(inf, -inf)", Atan2(kInf, -kInf), static_cast<float>(3 * std::numbers::pi / 4)},
        {"Atan2(NaN, 1)", Atan2(kNaN, 1), kNaN},
        {"Exp(0)", Exp(0), 1},
        {"Exp(89)", Exp(89), kInf},
        {"Exp(-104)", Exp(-104), 0},
        {"Exp(-inf)", Exp(-kInf), 0},
        {"Exp(inf)", Exp(kInf), kInf},
        {"Exp2(10)", Exp2(10), 1024},
        {"Exp2(-149)", Exp2(-149), std::numeric_limits<float>::denorm_min()},
        {"Exp2(128)", Exp2(128), kInf},
        {"Log2(8)", Log2(8), 3},
        {"Log2(0.125)", Log2(0.125f), -3},
        {"Log2(0)", Log2(0.0f), -kInf},
        {"Log2(-0)", Log2(-0.0f), -kInf},
        {"Log2(-1)", Log2(-1), kNaN},
        {"Log2(inf)", Log2(kInf), kInf},
        {"Log2(denorm_min)", Log2(std::numeric_limits<float>::denorm_min()), -149},
    };
    for (const Case& c : cases) {
        // NaN equals nothing, itself included, and has many bit patterns, so it is tested by kind.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
        } else {
            // Compared by bits because == would accept +0 where -0 is wanted.
            EXPECT_EQ(std::bit_cast<uint32_t>(c.got), std::bit_cast<uint32_t>(c.want))
                << c.what << " = " << c.got << ", not " << c.want;
        }
    }
}

TEST(FloatMath, HugeAnglesStayOnTheUnitCircle) {
    // Beyond 2^20 quarter turns the reduction is not exact, but the values are still a sine and
    // cosine of one angle.
    for (const float x : {2e6f, -3.5e9f, 1e20f, -std::numeric_limits<float>::max()}) {
        // Widened to double so that the squares and their sum add almost no error of their own.
        // Reducing the angle differently in Sin and Cos would show up as a sum away from 1.
        const double s = Sin(x), c = Cos(x);
        EXPECT_NEAR(s * s + c * c, 1.0, 1e-6) << x;
    }
}

}  // namespace
}  // namespace g::utils
