// AtomicInteger: every operation, wrap-around, and threads hammering it.
#include "utils/AtomicInteger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace g::utils {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(AtomicInteger, ConstructionGetAndSet) {
    EXPECT_EQ(AtomicInteger().Get(), 0);
    AtomicInteger a(17);
    EXPECT_EQ(a.Get(), 17);
    a.Set(-3);
    EXPECT_EQ(a.Get(), -3);
}

TEST(AtomicInteger, GetAndSetReturnsThePreviousValue) {
    AtomicInteger a(5);
    EXPECT_EQ(a.GetAndSet(9), 5);
    EXPECT_EQ(a.Get(), 9);
}

// A failed exchange returns false and leaves the value alone: 5 does not match the stored 6, so 7
// is not written until the second call names 6.
TEST(AtomicInteger, CompareAndSet) {
    AtomicInteger a(6);
    EXPECT_FALSE(a.CompareAndSet(5, 7));
    EXPECT_EQ(a.Get(), 6);
    EXPECT_TRUE(a.CompareAndSet(6, 7));
    EXPECT_EQ(a.Get(), 7);
}

// One counter runs through every step, so each expectation depends on the one before. The GetAnd
// forms return the value before the change and the AndGet forms the value after it: from 10,
// GetAndAdd(-25) returns 10 and leaves -15, then AddAndGet(100) returns 85.
TEST(AtomicInteger, IncrementsAndDecrements) {
    AtomicInteger a(10);
    EXPECT_EQ(a.GetAndIncrement(), 10);
    EXPECT_EQ(a.Get(), 11);
    EXPECT_EQ(a.IncrementAndGet(), 12);
    EXPECT_EQ(a.GetAndDecrement(), 12);
    EXPECT_EQ(a.Get(), 11);
    EXPECT_EQ(a.DecrementAndGet(), 10);
    EXPECT_EQ(a.GetAndAdd(-25), 10);
    EXPECT_EQ(a.Get(), -15);
    EXPECT_EQ(a.AddAndGet(100), 85);
    EXPECT_EQ(a.Get(), 85);
}

TEST(AtomicInteger, WrapsAroundAtThe32BitLimits) {
    AtomicInteger a(kMax);
    EXPECT_EQ(a.IncrementAndGet(), kMin);
    EXPECT_EQ(a.DecrementAndGet(), kMax);
    EXPECT_EQ(a.GetAndIncrement(), kMax);
    EXPECT_EQ(a.GetAndDecrement(), kMin);
    EXPECT_EQ(a.Get(), kMax);

    AtomicInteger b(kMin);
    // One below the minimum comes back as the maximum, so overflow must wrap modulo 2^32 in both
    // directions.
    EXPECT_EQ(b.AddAndGet(-1), kMax);
    EXPECT_EQ(b.GetAndAdd(kMax), kMax);
    EXPECT_EQ(b.Get(), -2);  // kMax + kMax wraps to -2
    // -2 plus kMin is -2147483650, and adding 2^32 gives 2147483646, which is kMax - 1. Adding
    // kMin again returns to -2, since two such additions make exactly -2^32.
    EXPECT_EQ(b.AddAndGet(kMin), kMax - 1);
    EXPECT_EQ(b.AddAndGet(kMin), -2);
}

TEST(AtomicInteger, ToStringIsDecimal) {
    EXPECT_EQ(AtomicInteger(-12).ToString(), "-12");
    EXPECT_EQ(AtomicInteger().ToString(), "0");
    EXPECT_EQ(AtomicInteger(kMin).ToString(), "-2147483648");
    EXPECT_EQ(AtomicInteger(kMax).ToString(), "2147483647");
}

TEST(AtomicInteger, ThreadsHammeringEndOnTheExactTotal) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50000;
    AtomicInteger counter;
    std::vector<std::vector<int32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread appends only to its own inner vector, and the outer one is never
            // resized, so the recording needs no lock.
            auto& mine = seen[static_cast<size_t>(t)];
            mine.reserve(2 * kPerThread);
            for (int i = 0; i < kPerThread; ++i) {
                mine.push_back(counter.IncrementAndGet());
                // A hand-written CAS loop increment, as a caller of CompareAndSet would write it.
                int32_t current = counter.Get();
                while (!counter.CompareAndSet(current, current + 1)) current = counter.Get();
                // The loop ends only when current was still the stored value, so current + 1 is
                // the number this thread installed.
                mine.push_back(current + 1);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Two increments per pass give 2 * 8 * 50000 = 800000.
    EXPECT_EQ(counter.Get(), 2 * kThreads * kPerThread);
    // Every increment produced a distinct value: together they are exactly 1 .. total.
    std::vector<int32_t> all;
    for (const auto& mine : seen) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(2 * kThreads * kPerThread));
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<int32_t>(i + 1));
}

TEST(AtomicInteger, ThreadsAddingAndSubtractingCancelOut) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50000;
    AtomicInteger counter(kMax);  // every step crosses the wrap-around point
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Even threads add 3 - 1 = 2 per pass and odd ones -3 + 1 = -2. With four of each
                // the sum is zero, so a single lost update would leave the counter off kMax.
                if (t % 2 == 0) {
                    counter.GetAndAdd(3);
                    counter.DecrementAndGet();
                } else {
                    counter.AddAndGet(-3);
                    counter.GetAndIncrement();
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter.Get(), kMax);
}

}  // namespace
}  // namespace g::utils
