// GRandom against java.util.Random: the fixture java_random.txt was printed by the real generator
// (see tests/fixtures/utils/RandomReference.java); no Java is needed to run these tests.
#include "utils/GRandom.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "utils/UtilsError.h"

namespace g::utils {

/// Reads and sets the private state (declared a friend by GRandom).
struct GRandomTestPeer {
    static int64_t State(const GRandom& r) { return r.seed; }
    // Writes the raw state, past the scrambling that a seed goes through: seed 0 gives state
    // 0x5DEECE66D, while SetState(r, 0) leaves 0.
    static void SetState(GRandom& r, int64_t s) { r.seed = s; }
};

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kAddend = 0xB;
constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

uint64_t StepOf(uint64_t s) {
    // The product may wrap at 2^64 without harm: 2^48 divides 2^64, so the low 48 bits kept by the
    // mask are still exact.
    return (s * kMultiplier + kAddend) & kMask;
}

/// Number of generator steps from `from` to `to` (independent of GRandom), or -1 beyond `limit`.
int StepsBetween(int64_t from, int64_t to, int limit = 64) {
    // The states are compared before stepping, so equal states give 0 and one draw step gives 1.
    uint64_t s = static_cast<uint64_t>(from);
    for (int k = 0; k <= limit; ++k) {
        if (s == static_cast<uint64_t>(to)) return k;
        s = StepOf(s);
    }
    return -1;
}

std::string Hex(const std::vector<uint8_t>& b) {
    // An empty result needs a visible mark, because the fixture fields are split at white space
    // and a blank one would shift the state into its place.
    if (b.empty()) return "-";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t x : b) {
        out += digits[x >> 4];
        out += digits[x & 15];
    }
    return out;
}

/// One draw of `kind` as the fixture writes its result.
std::string Draw(GRandom& r, const std::string& kind, int64_t arg) {
    if (kind == "nextInt") return std::to_string(r.nextInt());
    if (kind == "nextIntN") return std::to_string(r.nextInt(static_cast<int32_t>(arg)));
    if (kind == "nextBoolean") return r.nextBoolean() ? "1" : "0";
    // The raw bits are compared as an integer, so one wrong last bit shows and no decimal rounding
    // interferes; 0.5f is written as 1056964608.
    if (kind == "nextFloat") return std::to_string(std::bit_cast<int32_t>(r.nextFloat()));
    if (kind == "nextDouble") return std::to_string(std::bit_cast<int64_t>(r.nextDouble()));
    if (kind == "nextBytes") {
        std::vector<uint8_t> b(static_cast<size_t>(arg));
        r.nextBytes(b);
        return Hex(b);
    }
    ADD_FAILURE() << "unknown draw kind " << kind;
    return "";
}

// Numeric twin of Draw for the bulk hash. Negative ints are sign-extended to 64 bits, and
// nextBytes is not accepted here.
int64_t DrawValue(GRandom& r, const std::string& kind, int32_t arg) {
    if (kind == "nextInt") return r.nextInt();
    if (kind == "nextIntN") return r.nextInt(arg);
    if (kind == "nextBoolean") return r.nextBoolean() ? 1 : 0;
    if (kind == "nextFloat") return std::bit_cast<int32_t>(r.nextFloat());
    if (kind == "nextDouble") return std::bit_cast<int64_t>(r.nextDouble());
    ADD_FAILURE() << "unknown bulk kind " << kind;
    return 0;
}

std::string FixturePath() {
    return std::string(QUORVEL_TEST_FIXTURES) + "/utils/java_random.txt";
}

struct ReplayStats {
    int seeds = 0;
    int draws = 0;
    int bulks = 0;
    int rejections = 0;  // nextIntN draws of non-power-of-two n that took more than one step
};

/// Replays the whole fixture, checking every result and every state; returns what it covered.
ReplayStats ReplayFixture() {
    std::ifstream in(FixturePath());
    // This check does not stop the replay: with no file the loop reads nothing, and the zero
    // counts then fail the minimums in the calling test too.
    EXPECT_TRUE(in) << "cannot open " << FixturePath();
    ReplayStats stats;
    // Stays null until the first "seed" line, so the fixture has to seed before it uses setSeed,
    // draw or bulk.
    std::unique_ptr<GRandom> r;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        // Lives until the end of this pass of the loop, so a failure raised inside Draw or
        // DrawValue also names the fixture line.
        SCOPED_TRACE("java_random.txt:" + std::to_string(lineNo) + ": " + line);
        if (tag == "seed") {
            int64_t seed = 0, state = 0;
            fields >> seed >> state;
            r = std::make_unique<GRandom>(seed);
            EXPECT_EQ(GRandomTestPeer::State(*r), state);
            ++stats.seeds;
        } else if (tag == "setSeed") {
            int64_t seed = 0, state = 0;
            fields >> seed >> state;
            r->setSeed(seed);
            EXPECT_EQ(GRandomTestPeer::State(*r), state);
        } else if (tag == "draw") {
            std::string kind, result;
            int64_t arg = 0, state = 0;
            fields >> kind >> arg >> result >> state;
            // Taken before the draw, because the number of steps can only be counted from the
            // state the draw started at.
            const int64_t before = GRandomTestPeer::State(*r);
            EXPECT_EQ(Draw(*r, kind, arg), result);
            EXPECT_EQ(GRandomTestPeer::State(*r), state);
            // n & (n - 1) is 0 just for powers of two (16 & 15 = 0, but 10 & 9 = 8). For other
            // bounds more than one step means that at least one draw was rejected.
            if (kind == "nextIntN" && (arg & (arg - 1)) != 0 && StepsBetween(before, state) > 1) {
                ++stats.rejections;
            }
            ++stats.draws;
        } else if (tag == "bulk") {
            std::string kind;
            int32_t arg = 0, count = 0;
            int64_t hash = 0, state = 0;
            fields >> kind >> arg >> count >> hash >> state;
            uint64_t h = 0;
            for (int32_t i = 0; i < count; ++i) {
                // Unsigned arithmetic wraps modulo 2^64, as Java's long does, where signed
                // overflow would be undefined in C++. The order of the draws counts: 1 then 2
                // gives 33, 2 then 1 gives 63.
                h = h * 31 + static_cast<uint64_t>(DrawValue(*r, kind, arg));
            }
            EXPECT_EQ(static_cast<int64_t>(h), hash);
            // The hash covers the values; the state also shows that the same number of steps was
            // taken.
            EXPECT_EQ(GRandomTestPeer::State(*r), state);
            ++stats.bulks;
        } else {
            ADD_FAILURE() << "unknown line tag " << tag;
        }
        // Reaching the end of the line on the last field does not set fail; a missing or
        // non-numeric field does.
        EXPECT_FALSE(fields.fail()) << "malformed line";
    }
    return stats;
}

}  // namespace

TEST(GRandom, MatchesJavaReferenceForEverySeedAndDraw) {
    const ReplayStats stats = ReplayFixture();
    // Guard against an empty or truncated fixture silently passing.
    EXPECT_GE(stats.seeds, 20);
    EXPECT_GE(stats.draws, 500);
    EXPECT_GE(stats.bulks, 50);
    // The fixture must exercise the rejection loop of nextInt(n).
    EXPECT_GE(stats.rejections, 10);
}

TEST(GRandom, SeedZeroStartsAtTheMultiplier) {
    GRandom r(0);
    // The seed is XORed with the multiplier, so seed 0 leaves the multiplier itself as the state.
    EXPECT_EQ(GRandomTestPeer::State(r), 0x5DEECE66DLL);
    EXPECT_EQ(r.nextInt(), -1155484576);  // the well-known first value of new Random(0)
}

TEST(GRandom, StateKeepsOnlyTheLow48Bits) {
    for (int64_t seed : {int64_t{-1}, INT64_MIN, INT64_MAX, int64_t{1} << 48}) {
        GRandom r(seed);
        // The shift is signed: a negative state would give -1 or another negative number, so 0
        // proves that all the bits above the 48th are clear.
        EXPECT_EQ(GRandomTestPeer::State(r) >> 48, 0) << seed;
        for (int i = 0; i < 100; ++i) r.nextInt();
        EXPECT_EQ(GRandomTestPeer::State(r) >> 48, 0) << seed;
    }
    // Seeds equal in their low 48 bits give the same generator.
    GRandom a(5), b(5 + (int64_t{1} << 48));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.nextInt(), b.nextInt());
}

TEST(GRandom, SetSeedRestartsTheSequence) {
    GRandom fresh(1234);
    std::vector<int32_t> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(fresh.nextInt());
    GRandom r(99);
    // Moves the generator off its starting state, so the match below shows that setSeed drops what
    // came before.
    r.nextDouble();
    r.setSeed(1234);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.nextInt(), expected[static_cast<size_t>(i)]);
}

TEST(GRandom, PowerOfTwoBoundTakesTheHighBits) {
    for (int64_t seed : {0, 42, -7}) {
        GRandom a(seed), b(seed);
        for (int i = 0; i < 100; ++i) {
            // nextInt holds the top 32 bits of the state, so dropping its lowest bit gives the
            // 31-bit draw that a bounded draw starts from. The mask clears the sign copies left by
            // the shift.
            const int32_t next31 = static_cast<int32_t>((b.nextInt() >> 1) & 0x7FFFFFFF);
            // For n = 16 the result is the top 4 of the 31 bits, hence the shift by 31 - 4 = 27.
            // Both generators take one step per round and so stay level.
            EXPECT_EQ(a.nextInt(16), next31 >> 27);
        }
    }
}

TEST(GRandom, BoundOneIsAlwaysZeroAndTakesOneStep) {
    GRandom r(42);
    for (int i = 0; i < 50; ++i) {
        const int64_t before = GRandomTestPeer::State(r);
        EXPECT_EQ(r.nextInt(1), 0);
        // The step is taken even though the result is known; skipping it would put later draws out
        // of line with Java.
        EXPECT_EQ(StepsBetween(before, GRandomTestPeer::State(r)), 1);
    }
}

TEST(GRandom, RejectionLoopTakesOneStepPerAttempt) {
    // n just above 2^30: about half of the 31-bit draws fall in the incomplete last block.
    const int32_t n = (1 << 30) + 1;
    // Only [0, n) is a whole block below 2^31. The next one would end at 2n - 1 = 2^31 + 1, so the
    // 2^30 - 1 draws from n upwards are rejected.
    GRandom r(42);
    int rejected = 0;
    for (int i = 0; i < 1000; ++i) {
        const int64_t before = GRandomTestPeer::State(r);
        const int32_t v = r.nextInt(n);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, n);
        const int steps = StepsBetween(before, GRandomTestPeer::State(r));
        // StepsBetween gives -1 when it finds no match within 64 steps; stopping here keeps that
        // out of the tally.
        ASSERT_GE(steps, 1);
        // Replay the attempts independently: every rejected draw lies in [n, 2^31).
        uint64_t s = static_cast<uint64_t>(before);
        for (int k = 0; k < steps; ++k) {
            s = StepOf(s);
            // Keeps the top 31 of the 48 bits, so the value fits int32_t and is never negative.
            const auto u = static_cast<int32_t>(s >> 17);
            if (k + 1 < steps) {
                EXPECT_GE(u, n);
            } else {
                EXPECT_EQ(u % n, v);
            }
        }
        // The last step of each draw is the accepted one. With a rejection chance of about one
        // half, 1000 draws should give about 1000 rejections, well inside the loose limits below.
        rejected += steps - 1;
    }
    EXPECT_GT(rejected, 300);
    EXPECT_LT(rejected, 1700);
}

TEST(GRandom, NonPositiveBoundIsAnError) {
    GRandom r(1);
    const int64_t before = GRandomTestPeer::State(r);
    EXPECT_THROW(r.nextInt(0), UtilsError);
    EXPECT_THROW(r.nextInt(-5), UtilsError);
    EXPECT_THROW(r.nextInt(INT32_MIN), UtilsError);
    EXPECT_EQ(GRandomTestPeer::State(r), before);  // refused before any step
}

TEST(GRandom, NextBytesOfFiveTakesTwoSteps) {
    GRandom a(42), b(42);
    std::vector<uint8_t> bytes(5);
    a.nextBytes(bytes);
    const int32_t first = b.nextInt();
    const int32_t second = b.nextInt();
    EXPECT_EQ(GRandomTestPeer::State(a), GRandomTestPeer::State(b));
    // Unsigned, so that the shift by 24 yields the plain top byte and not a sign-extended one.
    const auto u1 = static_cast<uint32_t>(first);
    EXPECT_EQ(bytes[0], u1 & 0xFF);
    EXPECT_EQ(bytes[1], (u1 >> 8) & 0xFF);
    EXPECT_EQ(bytes[2], (u1 >> 16) & 0xFF);
    EXPECT_EQ(bytes[3], u1 >> 24);
    // The fifth byte is the low byte of a second full step; the other three bytes of that step are
    // dropped, not kept for the next call.
    EXPECT_EQ(bytes[4], static_cast<uint32_t>(second) & 0xFF);

    // An empty buffer must take no step at all.
    std::vector<uint8_t> none;
    const int64_t before = GRandomTestPeer::State(a);
    a.nextBytes(none);
    EXPECT_EQ(GRandomTestPeer::State(a), before);
}

/// The state s0 whose next step is `s1` (the multiplier is odd, so invertible modulo 2^48).
int64_t PredecessorOf(uint64_t s1) {
    uint64_t inverse = kMultiplier;  // Newton: each round doubles the correct low bits
    // An odd number is its own inverse modulo 8, so the start has 3 correct bits and the rounds
    // give 6, 12, 24 and 48. The remaining rounds leave the low 48 bits unchanged.
    for (int i = 0; i < 6; ++i) inverse *= 2 - kMultiplier * inverse;
    // Undoes the step backwards: first the addend, then the multiplier. The subtraction may wrap,
    // which the mask makes harmless.
    return static_cast<int64_t>(((s1 - kAddend) * inverse) & kMask);
}

TEST(GRandom, LargestFloatIsBelowOne) {
    GRandom r(0);
    // The step lands on a state whose top 24 bits are all ones, so nextFloat sees 16777215 / 2^24,
    // its largest possible value.
    GRandomTestPeer::SetState(r, PredecessorOf(0xFFFFFF000000ULL));
    const float f = r.nextFloat();
    EXPECT_EQ(f, 1.0f - 0x1p-24f);
    EXPECT_LT(f, 1.0f);

    // Set again because nextFloat has moved the state on. The first part of the double now begins
    // with 24 one bits, which puts it just below 1.
    GRandomTestPeer::SetState(r, PredecessorOf(0xFFFFFF000000ULL));
    EXPECT_LT(r.nextDouble(), 1.0);
}

TEST(GRandom, FloatsAndDoublesStayInUnitInterval) {
    GRandom r(2024);
    for (int i = 0; i < 100000; ++i) {
        const float f = r.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const double d = r.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

class ExposedRandom : public GRandom {
  public:
    using GRandom::GRandom;
    using GRandom::next;
};

TEST(GRandom, NextGivesTheTopBitsForDerivedClasses) {
    ExposedRandom a(42);
    GRandom b(42);
    EXPECT_EQ(a.next(32), b.nextInt());
    EXPECT_EQ(a.next(1), b.nextBoolean() ? 1 : 0);
    // With 31 bits the sign bit stays clear, unlike next(32) above.
    const int32_t v = a.next(31);
    EXPECT_GE(v, 0);
    // 0 and 33 lie just outside the accepted range of 1 to 32 bits.
    EXPECT_THROW(a.next(0), UtilsError);
    EXPECT_THROW(a.next(33), UtilsError);
}

}  // namespace g::utils
