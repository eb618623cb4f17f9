#pragma once
/// A crash in the middle of saving, on demand, for the tests that check what such a crash leaves
/// in the preferences store. Only the store and tests include this; the game never calls it.
namespace qv {

struct PrefsCrashHook {
    /// Exit code of a process ended by FailProcessAfterWrites.
    static constexpr int kFailedProcessExitCode = 86;
    /// Once `writes` more rows have gone to the store file, the process ends at once with
    /// kFailedProcessExitCode, closing nothing, as a crash would. 0 turns it off.
    static void FailProcessAfterWrites(int writes);
    /// Called by the store after each row it writes to its file.
    static void CountRowWrite();
};

}  // namespace qv
