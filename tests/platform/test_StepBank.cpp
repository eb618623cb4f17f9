// Wall time into fixed steps: the remainder carries over, a stall runs the cap and drops the rest,
// and a frame limit ends the handing out exactly at the limit.
#include "platform/StepBank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kStep = 1.0 / 60;

TEST(StepBank, HandsOutWholeStepsAndCarriesTheRemainder) {
    const struct {
        const char* what;
        std::vector<double> elapsed;  // in steps
        std::vector<int> due;
    } cases[] = {
        {"a picture a step", {1, 1, 1}, {1, 1, 1}},
        {"short pictures add up", {0.4, 0.4, 0.4, 0.9}, {0, 0, 1, 1}},
        {"a slow picture runs what it owes", {2.5, 0.6}, {2, 1}},
        {"a stall past the cap runs the cap and forgets the rest", {9.7, 0.5}, {4, 0}},
        {"exactly the cap is no stall", {4.5, 0.6}, {4, 1}},
    };
    for (const auto& c : cases) {
        qv::StepBank bank(kStep, 4, 0);
        std::vector<int> due;
        for (double e : c.elapsed) due.push_back(bank.Due(e * kStep));
        EXPECT_EQ(due, c.due) << c.what;
        EXPECT_FALSE(bank.Spent()) << c.what;
    }
}

TEST(StepBank, AFrameLimitStopsAtTheLimitForClockAndFixedSteps) {
    qv::StepBank bank(kStep, 8, 5);
    bank.Deposit(kStep);  // the first step due at once
    EXPECT_EQ(bank.Due(0), 1);
    EXPECT_EQ(bank.Take(3), 3);
    EXPECT_FALSE(bank.Spent());
    EXPECT_EQ(bank.Due(6 * kStep), 1);
    EXPECT_TRUE(bank.Spent());
    EXPECT_EQ(bank.Take(3), 0);
    EXPECT_EQ(bank.Taken(), 5);
}

}  // namespace
