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
    struct Entry {
        double due;
        uint64_t order;
        Behaviour* target;
        std::weak_ptr<const char> alive;
        const MethodDesc* method;
        double period;
        bool cancelled;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
    std::vector<Entry> heap_;
    uint64_t nextOrder_ = 0;
};

}  // namespace qv
