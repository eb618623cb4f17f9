#pragma once
/// Delayed and repeating calls by name on scaled time, served in due order (ties: the order
/// they were scheduled). A call belongs to its behaviour: it runs while the object is inactive
/// or the behaviour disabled, and is dropped once the behaviour is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class Behaviour;
struct MethodDesc;

class DelayedCalls {
  public:
    /// `period` <= 0: once. An unknown method (or one that needs an argument) is one log line.
    void Schedule(Behaviour& target, const std::string& method, double now, double delay, double period);
    void Cancel(const Behaviour& target);
    void Cancel(const Behaviour& target, const std::string& method);
    bool IsPending(const Behaviour& target, const std::string& method) const;
    /// Runs every call due at `now` (step 7 of the frame).
    void RunDue(double now);
    size_t Size() const { return run_.size() - head_ + heap_.size(); }

  private:
    // Keys are small; the call itself sits in a slot that is reused. Calls wait in a sorted run
    // served from its head, plus a heap of the calls scheduled since the run was last rebuilt:
    // one sort and merge per frame is much cheaper than popping every call off one big heap,
    // and taking the smaller of the two heads keeps the exact due order.
    // A key is one 128-bit number: the due time's bits (a non-negative double orders like its
    // bit pattern) above the scheduling order and the slot. One unsigned comparison orders two
    // keys without branches, which is most of what serving a long queue costs.
    __extension__ using KeyBits = unsigned __int128;
    struct Key {
        KeyBits bits;
        double Due() const;
        uint32_t Slot() const { return static_cast<uint32_t>(bits); }
    };
    struct Call {
        Behaviour* target = nullptr;
        std::weak_ptr<const char> alive;
        const MethodDesc* method = nullptr;
        double period = 0;
        bool cancelled = false;
    };
    struct Later {  // a function object, so the heap algorithms inline the comparison
        bool operator()(const Key& a, const Key& b) const { return a.bits > b.bits; }
    };
    void Push(double due, uint32_t slot);
    void MergeNewCalls();
    template <class F>
    void ForEachKey(F&& f) const {
        for (size_t i = head_; i < run_.size(); ++i) f(run_[i]);
        for (const Key& k : heap_) f(k);
    }
    std::vector<Key> run_;
    size_t head_ = 0;
    std::vector<Key> heap_;
    std::vector<Call> calls_;
    std::vector<uint32_t> freeSlots_;
    uint32_t nextOrder_ = 0;  // orders equal due times; wraps after 4 billion calls
};

}  // namespace qv
