#pragma once
/// Delayed and repeating calls by name on scaled time, served in due order (ties: the order
/// they were scheduled). A call belongs to its behaviour: it runs while the object is inactive
/// or the behaviour disabled, and is dropped once the behaviour is destroyed.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Behaviour;
struct MethodDesc;

class DelayedCalls {
  public:
    /// `period` <= 0: once. An unknown method (or one that needs an argument) is one log line.
    void Schedule(Behaviour& target, const std::string& method, double now, double delay, double period);
    /// Drops every call of `target` (the engine does it when the behaviour is destroyed).
    void Cancel(Behaviour& target);
    void Cancel(Behaviour& target, const std::string& method);
    bool IsPending(const Behaviour& target, const std::string& method) const;
    /// Scaled time of the next pending call `method` of `target`; negative when there is none.
    double NextDue(const Behaviour& target, const std::string& method) const;
    /// Runs every call due at `now` (step 7 of the frame).
    void RunDue(double now);
    /// Calls waiting, cancelled ones included until their time comes.
    size_t Size() const { return heap_.size(); }

  private:
    // A key is one 128-bit number: the due time's bits (a non-negative double orders like its
    // bit pattern) above the scheduling order and the slot of the call, so one unsigned
    // comparison orders two keys, and the keys wait in one binary heap. The order is total, so
    // calls come out by due time and, for equal times, as they were scheduled, whenever they
    // were pushed (also by a call that runs in this pass).
    __extension__ using KeyBits = unsigned __int128;
    struct Key {
        KeyBits bits;
        double Due() const;
        uint32_t Slot() const { return static_cast<uint32_t>(bits); }
    };
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Call {
        Behaviour* target = nullptr;
        const MethodDesc* method = nullptr;
        double period = 0;
        double due = 0;  ///< when its key comes up (the key holds it too)
        // The target's calls, linked through their slots so that cancelling them, or asking
        // whether one is pending, never scans the others. The first one's prev is the last one.
        uint32_t prev = kNone;
        uint32_t next = kNone;
        bool cancelled = false;
        double pass = -1;  // the `now` of the pass that last ran it, and how often it ran there
        uint32_t runsThisPass = 0;
    };
    /// Runs of one repeating call in one pass before the rest of its backlog waits for the next.
    static constexpr uint32_t kMaxRunsPerPass = 10000;
    struct Later {  // a function object, so the heap algorithms inline the comparison
        bool operator()(const Key& a, const Key& b) const { return a.bits > b.bits; }
    };
    /// Into the heap, or into `aside` to join it once the pass is over.
    void Push(double due, uint32_t slot, std::vector<Key>* aside = nullptr);
    static double NextDue(Call& call, double due, double now);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);
    void Release(uint32_t slot);

    std::vector<Key> heap_;
    std::vector<Key> later_;  // repetitions of this pass that are due after its instant
    std::vector<Call> calls_;
    std::vector<uint32_t> freeSlots_;
    uint32_t nextOrder_ = 0;  // orders equal due times; wraps after 4 billion calls
};

}  // namespace qv
