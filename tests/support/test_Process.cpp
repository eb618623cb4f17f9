// The process runner: arguments without a shell, input, environment, output apart or joined,
// exit codes and signals, peak memory, forked children, and no pipe that fills up.
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Each echo finishes before the next starts, so the order within a stream is certain. Kept apart,
// the streams lose how "err" fell between "out" and "more"; the joined run shows it.
TEST(Process, ExitCodeOutputAndErrorsComeBackApartOrJoinedInOrder) {
    const ProcessResult apart = RunProcess({"/bin/sh", "-c", "echo out; echo err >&2; echo more; exit 3"});
    EXPECT_EQ(apart.exitCode, 3);
    EXPECT_EQ(apart.signal, 0);
    EXPECT_EQ(apart.out, "out\nmore\n");
    EXPECT_EQ(apart.err, "err\n");
    const ProcessResult joined =
        RunProcess({"/bin/sh", "-c", "echo out; echo err >&2; echo more"}, ProcessOptions().JoinErrToOut());
    EXPECT_EQ(joined.exitCode, 0);
    EXPECT_EQ(joined.out, "out\nerr\nmore\n");
    EXPECT_EQ(joined.err, "");
}

TEST(Process, ArgumentsReachTheProgramAsGiven) {
    // printf reuses "%s|" for each remaining argument, so five arguments give five bars and the
    // empty last one shows as the closing "|". A shell in between would have expanded $HOME and *.
    const ProcessResult run = RunProcess({"/usr/bin/printf", "%s|", "a b", "$HOME", "*", "'", ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "a b|$HOME|*|'||");
}

TEST(Process, InputAndEnvironmentAreTheGivenOnes) {
    // "${HOME-none}" falls back when HOME is unset but not when it is empty, so "none" proves that
    // Env with {} removes the variable.
    const ProcessResult run =
        RunProcess({"/bin/sh", "-c", "cat; printf '%s %s' \"$QUORVEL_PROBE\" \"${HOME-none}\""},
                   ProcessOptions().Input("line\n").Env("QUORVEL_PROBE", "set").Env("HOME", {}));
    EXPECT_EQ(run.out, "line\nset none");
    EXPECT_EQ(RunProcess({"/bin/cat"}).out, "") << "no input reads as an empty file";
}

TEST(Process, MegabytesEachWayNeverStallOnAFullPipe) {
    // tee copies its input to both outputs, so the runner must feed one pipe while it drains two.
    // Writing all 3 MiB before reading would leave both sides waiting on full pipes.
    std::string input(3 << 20, 'x');
    for (std::size_t i = 0; i < input.size(); i += 97) input[i] = '\n';
    const ProcessResult run = RunProcess({"/bin/sh", "-c", "tee /dev/stderr"}, ProcessOptions().Input(input));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out == input) << run.out.size() << " bytes out of " << input.size();
    EXPECT_TRUE(run.err == input) << run.err.size() << " bytes out of " << input.size();
}

TEST(Process, TheProgramGetsTheDefaultSignalsWhateverTheTestIgnores) {
    RunProcess({"/bin/true"});  // the runner ignores SIGPIPE in this process from here on
    const ProcessResult run = RunProcess({"/bin/sh", "-c", "grep -i '^SigIgn' /proc/self/status"});
    ASSERT_EQ(run.exitCode, 0);
    // SigIgn is a hexadecimal mask with signal n at bit n - 1. Ignored signals stay ignored across
    // exec, so the bit is clear only if the child's disposition was reset.
    const unsigned long long ignored = std::stoull(run.out.substr(run.out.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << run.out;
}

TEST(Process, AProgramThatCannotStartExitsWith127AndSaysWhy) {
    const ProcessResult run = RunProcess({"/nonexistent/quorvel"});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_NE(run.err.find("/nonexistent/quorvel: "), std::string::npos) << run.err;
}

TEST(Process, AKilledProgramReportsTheSignalAndAHandleLeftRunningKillsIt) {
    Process sleeper = Process::Start({"/bin/sleep", "30"});
    sleeper.Kill(SIGTERM);
    const ProcessResult run = sleeper.Wait();
    EXPECT_EQ(run.signal, SIGTERM);
    // -1 keeps a killed program apart from one that exited with 0.
    EXPECT_EQ(run.exitCode, -1);

    // Declared outside the block so the process can still be probed once its handle is gone.
    pid_t pid = 0;
    {
        const Process forgotten = Process::Start({"/bin/sleep", "30"});
        pid = forgotten.Id();
        ASSERT_GT(pid, 0);
    }
    // Signal 0 delivers nothing and just tests that the process exists. A killed but unreaped
    // child would still be found, so ESRCH needs the handle's end to both kill and wait.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "still running: " << std::strerror(errno);
}

TEST(Process, AForkedChildExitsWithWhatItsBodyReturnsAndPeakMemoryIsItsOwn) {
    constexpr std::size_t kBytes = 96u << 20;
    const ProcessResult big = Process::Fork([] {
                                  std::vector<char> block(kBytes);
                                  for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
                                  return block[4096] == 1 ? 7 : 0;
                              }).Wait();
    EXPECT_EQ(big.exitCode, 7);
    EXPECT_GE(big.peakKiB, static_cast<long>(kBytes / 1024));
    // Run after the big child on purpose: a peak taken over all children so far would still report
    // the 96 MiB here.
    const ProcessResult small = RunProcess({"/bin/true"});
    EXPECT_GT(small.peakKiB, 0);
    EXPECT_LT(small.peakKiB, static_cast<long>(kBytes / 1024));
    // An exception that leaves the body becomes exit code 1 in the child and does not reach the
    // test.
    EXPECT_EQ(Process::Fork([]() -> int { throw std::runtime_error("no"); }).Wait().exitCode, 1);
}

}  // namespace
}  // namespace qv::test
