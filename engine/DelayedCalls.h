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
    size_t Size() const { return heap_.size(); }

private:
    // The heap holds small keys only; the call itself sits in a slot that is reused, so serving
    // moves 24-byte keys around instead of whole calls.
    struct Key {
        double due;
        uint64_t order;
        uint32_t slot;
    };
    struct Call {
        Behaviour* target = nullptr;
        std::weak_ptr<const char> alive;
        const MethodDesc* method = nullptr;
        double period = 0;
        bool cancelled = false;
    };
    struct Later {  // a function object, so the heap algorithms inline the comparison
        bool operator()(const Key& a, const Key& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    void Push(double due, uint32_t slot);
    std::vector<Key> heap_;
    std::vector<Call> calls_;
    std::vector<uint32_t> freeSlots_;
    uint64_t nextOrder_ = 0;
};

}  // namespace qv
