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
    /// Runs every call due at `now` (step 7 of the frame).
    void RunDue(double now);
    /// Calls waiting, cancelled ones included until their time comes.
    size_t Size() const { return run_.size() - head_ + fresh_.size() + heap_.size(); }

  private:
    // A key is one 128-bit number: the due time's bits (a non-negative double orders like its
    // bit pattern) above the scheduling order and the slot of the call, so one unsigned
    // comparison orders two keys. Keys wait in a sorted run served from its head. Calls
    // scheduled between frames are appended to `fresh_` in scheduling order; each frame sorts
    // them by due time (stably, so ties keep that order) and merges them into the part of the
    // run that is due no later than the last of them, in the room the served calls left at
    // the run's front: calls waiting far in the future are not touched again until they are
    // near. Calls scheduled while calls run go to a small heap served alongside the run.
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
        // The target's calls, linked through their slots so that cancelling them, or asking
        // whether one is pending, never scans the others. The first one's prev is the last one.
        uint32_t prev = kNone;
        uint32_t next = kNone;
        bool cancelled = false;
    };
    struct Later {  // a function object, so the heap algorithms inline the comparison
        bool operator()(const Key& a, const Key& b) const { return a.bits > b.bits; }
    };
    void Push(double due, uint32_t slot);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);
    void Release(uint32_t slot);
    void SortFresh();
    void MergeFresh();

    std::vector<Key> run_;
    size_t head_ = 0;
    std::vector<Key> fresh_;
    std::vector<Key> heap_;
    std::vector<Key> scratch_;
    std::vector<Call> calls_;
    std::vector<uint32_t> freeSlots_;
    uint32_t nextOrder_ = 0;  // orders equal due times; wraps after 4 billion calls
    bool running_ = false;    // inside RunDue: new keys go to the heap
};

}  // namespace qv
