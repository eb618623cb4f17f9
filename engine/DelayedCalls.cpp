#include "engine/DelayedCalls.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace qv {

void DelayedCalls::Schedule(Behaviour& target, const std::string& method, double now, double delay,
                            double period) {
    const MethodDesc* m = target.Class() ? target.Class()->FindMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        Log("Trying to Invoke method: " + std::string(target.ClassName()) + "." + method + " couldn't be called.");
        return;
    }
    heap_.push_back({now + std::max(0.0, delay), nextOrder_++, &target, target.Token(), m, period, false});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void DelayedCalls::Cancel(const Behaviour& target) {
    for (Entry& e : heap_) {
        if (e.target == &target) e.cancelled = true;
    }
}

void DelayedCalls::Cancel(const Behaviour& target, const std::string& method) {
    for (Entry& e : heap_) {
        if (e.target == &target && e.method->name == method) e.cancelled = true;
    }
}

bool DelayedCalls::IsPending(const Behaviour& target, const std::string& method) const {
    return std::any_of(heap_.begin(), heap_.end(), [&](const Entry& e) {
        return !e.cancelled && e.target == &target && !e.alive.expired() && e.method->name == method;
    });
}

void DelayedCalls::RunDue(double now) {
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (e.cancelled || e.alive.expired() || e.target->IsDestroyed()) continue;
        if (e.period > 0) {
            // Re-queued before the call so that the call itself can cancel its own repetition.
            heap_.push_back({e.due + e.period, nextOrder_++, e.target, e.alive, e.method, e.period, false});
            std::push_heap(heap_.begin(), heap_.end(), Later);
        }
        Behaviour& target = *e.target;
        target.GetEngine().Guarded(target, e.method->name.c_str(), [&] { e.method->call(target, Arg{}); });
    }
}

}  // namespace qv
