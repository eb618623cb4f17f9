#include "engine/DelayedCalls.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace qv {

void DelayedCalls::Push(double due, uint32_t slot) {
    heap_.push_back({due, nextOrder_++, slot});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void DelayedCalls::Schedule(Behaviour& target, const std::string& method, double now, double delay,
                            double period) {
    const MethodDesc* m = target.Class() ? target.Class()->FindMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        Log("Trying to Invoke method: " + std::string(target.ClassName()) + "." + method + " couldn't be called.");
        return;
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    calls_[slot] = Call{&target, target.Token(), m, period, false};
    Push(now + std::max(0.0, delay), slot);
}

void DelayedCalls::Cancel(const Behaviour& target) {
    for (const Key& k : heap_) {
        if (calls_[k.slot].target == &target) calls_[k.slot].cancelled = true;
    }
}

void DelayedCalls::Cancel(const Behaviour& target, const std::string& method) {
    for (const Key& k : heap_) {
        Call& c = calls_[k.slot];
        if (c.target == &target && c.method->name == method) c.cancelled = true;
    }
}

bool DelayedCalls::IsPending(const Behaviour& target, const std::string& method) const {
    return std::any_of(heap_.begin(), heap_.end(), [&](const Key& k) {
        const Call& c = calls_[k.slot];
        return !c.cancelled && c.target == &target && !c.alive.expired() && c.method->name == method;
    });
}

void DelayedCalls::RunDue(double now) {
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const Key key = heap_.back();
        heap_.pop_back();
        Call& call = calls_[key.slot];
        if (call.cancelled || call.alive.expired() || call.target->IsDestroyed()) {
            call.alive.reset();
            freeSlots_.push_back(key.slot);
            continue;
        }
        Behaviour* target = call.target;
        const MethodDesc* method = call.method;
        if (call.period > 0) {
            // Re-queued before the call so that the call itself can cancel its own repetition.
            Push(key.due + call.period, key.slot);
        } else {
            call.alive.reset();
            freeSlots_.push_back(key.slot);
        }
        target->GetEngine().Guarded(*target, method->name.c_str(), [&] { method->call(*target, Arg{}); });
    }
}

}  // namespace qv
