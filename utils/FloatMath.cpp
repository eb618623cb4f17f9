#include "utils/FloatMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace g::utils {
namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two have 33 bits, so n times either is exact for |n| < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kReducedExactly = 0x1p20 * kHalfPi1;
// ln 2 in two parts, the first with 29 bits.
constexpr double kLn2Hi = 0x1.62e42ffp-1;
constexpr double kLn2Lo = -0x1.718432a1b0e26p-35;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The float nearest to d >= 0, infinity beyond the largest: a plain conversion of such a double
/// is undefined in C++.
float ToFloat(double d) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    if (d >= 0x1.ffffffp+127) return kInfinity;  // halfway past the largest float and up
    return d > kLargest ? kLargest : static_cast<float>(d);
}

// Taylor series on |r| <= pi/4: the first term left out is below 1e-19 of the result.
double SinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double CosSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;
    p = p * r2 + 1.0 / 87178291200.0;
    p = p * r2 - 1.0 / 479001600.0;
    p = p * r2 + 1.0 / 3628800.0;
    p = p * r2 - 1.0 / 40320.0;
    p = p * r2 + 1.0 / 720.0;
    p = p * r2 - 1.0 / 24.0;
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

/// x - n pi/2 with |result| <= pi/4 (about), and n mod 4.
double Reduce(double x, int* quadrant) {
    if (std::fabs(x) <= kHalfPi / 2) {
        *quadrant = 0;
        return x;
    }
    // fmod is exact, so a huge argument still reduces to the same value everywhere.
    if (std::fabs(x) >= kReducedExactly) x = std::fmod(x, 4 * kHalfPi1);
    const double n = std::nearbyint(x * kTwoOverPi);
    *quadrant = static_cast<int>(static_cast<int64_t>(n) & 3);
    return ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
}

// atan on 0 <= t <= tan(pi/16): the series to t^25 leaves out less than 1e-19 of the result.
double AtanSeries(double t) {
    const double t2 = t * t;
    double p = 1.0 / 25;
    for (int k = 23; k >= 3; k -= 2) p = (k % 4 == 1 ? 1.0 : -1.0) / k + t2 * p;
    return t + t * t2 * p;
}

/// atan(t) for t >= 0: 1/t above 1, then two halvings of the angle, tan(a/2) = t / (1 + sqrt(1 + t^2)).
double AtanPositive(double t) {
    const bool inverted = t > 1;
    if (inverted) t = 1 / t;
    t = t / (1 + std::sqrt(1 + t * t));
    t = t / (1 + std::sqrt(1 + t * t));
    const double a = 4 * AtanSeries(t);
    return inverted ? kHalfPi - a : a;
}

/// The angle of (x, y) for finite values, not both zero.
double AngleOf(double y, double x) {
    double a = x == 0 ? kHalfPi : AtanPositive(std::fabs(y) / std::fabs(x));
    if (std::signbit(x)) a = kPi - a;
    return std::signbit(y) ? -a : a;
}

// e^r for |r| <= ln(2)/2: the series to r^14 leaves out less than 1e-19 of the result.
double ExpSeries(double r) {
    double p = 1.0 / 87178291200.0;  // 1/14!
    const double terms[] = {1.0 / 6227020800.0,
                            1.0 / 479001600.0,
                            1.0 / 39916800.0,
                            1.0 / 3628800.0,
                            1.0 / 362880.0,
                            1.0 / 40320.0,
                            1.0 / 5040.0,
                            1.0 / 720.0,
                            1.0 / 120.0,
                            1.0 / 24.0,
                            1.0 / 6.0,
                            0.5,
                            1.0,
                            1.0};
    for (double c : terms) p = p * r + c;
    return p;
}

}  // namespace

float Sin(float x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of a zero
    int quadrant = 0;
    const double r = Reduce(x, &quadrant);
    switch (quadrant) {
        case 0:
            return static_cast<float>(SinSeries(r));
        case 1:
            return static_cast<float>(CosSeries(r));
        case 2:
            return static_cast<float>(-SinSeries(r));
        default:
            return static_cast<float>(-CosSeries(r));
    }
}

float Cos(float x) {
    if (!std::isfinite(x)) return x - x;
    int quadrant = 0;
    const double r = Reduce(x, &quadrant);
    switch (quadrant) {
        case 0:
            return static_cast<float>(CosSeries(r));
        case 1:
            return static_cast<float>(-SinSeries(r));
        case 2:
            return static_cast<float>(-CosSeries(r));
        default:
            return static_cast<float>(SinSeries(r));
    }
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(x) && std::isinf(y))
        return static_cast<float>(AngleOf(std::copysign(1.0, y), std::copysign(1.0, x)));
    if (std::isinf(y)) return static_cast<float>(std::copysign(kHalfPi, y));
    if (std::isinf(x)) return x > 0 ? std::copysign(0.0f, y) : static_cast<float>(std::copysign(kPi, y));
    if (y == 0) return std::signbit(x) ? static_cast<float>(std::copysign(kPi, y)) : y;
    return static_cast<float>(AngleOf(y, x));
}

float Asin(float x) {
    if (!(std::fabs(x) <= 1)) return kNaN;
    if (x == 0) return x;
    const double d = x;
    return static_cast<float>(AngleOf(d, std::sqrt((1 - d) * (1 + d))));
}

float Acos(float x) {
    if (!(std::fabs(x) <= 1)) return kNaN;
    const double d = x;
    return static_cast<float>(AngleOf(std::sqrt((1 - d) * (1 + d)), d));
}

float Exp(float x) {
    if (std::isnan(x)) return x;
    if (x > 128) return kInfinity;
    if (x < -128) return 0;
    const double d = x;
    const double n = std::nearbyint(d * kInvLn2);
    const double r = (d - n * kLn2Hi) - n * kLn2Lo;
    return ToFloat(std::ldexp(ExpSeries(r), static_cast<int>(n)));
}

float Exp2(float x) {
    if (std::isnan(x)) return x;
    if (x > 160) return kInfinity;
    if (x < -160) return 0;
    const double n = std::nearbyint(static_cast<double>(x));
    const double r = (static_cast<double>(x) - n) * kLn2;
    return ToFloat(std::ldexp(ExpSeries(r), static_cast<int>(n)));
}

float Log2(float x) {
    if (std::isnan(x) || x == kInfinity) return x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInfinity;
    int e = 0;
    double m = std::frexp(static_cast<double>(x), &e);  // [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    // ln m = 2 atanh(s): the series to s^23 leaves out less than 1e-19 of the result (|s| < 0.172).
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double p = 1.0 / 23;
    for (int k = 21; k >= 3; k -= 2) p = 1.0 / k + s2 * p;
    const double ln = 2 * (s + s * s2 * p);
    return static_cast<float>(e + ln * kInvLn2);
}

}  // namespace g::utils
