#pragma once
/// The end of a run, written once: whatever ends it (the frame limit, the player, an error while
/// starting or playing), it ends in this order:
///
///   1. every object is destroyed with its destroyed hooks (the analytics session ends there);
///   2. the front end is no longer the process's (Service<FrontEnd>);
///   3. the outside services stop (HTTP transfers cancelled and joined, adverts and analytics
///      back to their stand-ins);
///   4. what the run asked to see of the store while it is still open (`--print-prefs`);
///   5. the preferences store is closed: its log folded in and removed;
///   6. the data folder's lock is released, so the next copy finds the store whole.
#include <functional>
#include <optional>

#include "platform/DataFolderLock.h"

namespace qv {

class RunTeardown {
  public:
    RunTeardown() = default;
    /// Ends the run unless End already did.
    ~RunTeardown() { EndAfterError(); }
    RunTeardown(const RunTeardown&) = delete;
    RunTeardown& operator=(const RunTeardown&) = delete;

    /// The data folder's lock, released last.
    void HoldLock(const std::filesystem::path& folder) { lock_.emplace(folder); }
    /// Before the store opens: the lock file is still the one held (DataFolderLock::CheckAgain).
    void CheckLock() {
        if (lock_) lock_->CheckAgain();
    }
    /// The run opened the preferences store: the end closes it.
    void StoreOpened() { storeOpen_ = true; }
    /// Runs the steps above once; `whileStoreOpen` (when given) is step 4. Every step runs even
    /// when one before it throws; the first error is thrown once all have run.
    void End(const std::function<void()>& whileStoreOpen = nullptr);
    /// End for a run that an error is ending: a failure of a step is dropped (the error that
    /// ended the run is the one to report).
    void EndAfterError() noexcept;

  private:
    std::optional<DataFolderLock> lock_;
    bool storeOpen_ = false;
    bool ended_ = false;
};

}  // namespace qv
