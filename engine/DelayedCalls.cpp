#include "engine/DelayedCalls.h"

#include <algorithm>
#include <bit>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace qv {

double DelayedCalls::Key::Due() const {
    return std::bit_cast<double>(static_cast<uint64_t>(bits >> 64));
}

void DelayedCalls::Push(double due, uint32_t slot) {
    if (!(due >= 0)) due = 0;  // keeps the bit pattern ordered (no negatives, no NaN)
    const KeyBits dueBits = std::bit_cast<uint64_t>(due + 0.0);  // + 0.0 turns -0 into +0
    heap_.push_back({(dueBits << 64) | (static_cast<KeyBits>(nextOrder_++) << 32) | slot});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void DelayedCalls::Schedule(Behaviour& target, const std::string& method, double now, double delay,
                            double period) {
    const MethodDesc* m = target.Class() ? target.Class()->FindMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        Log("Trying to Invoke method: " + std::string(target.ClassName()) + "." + method +
            " couldn't be called.");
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
    ForEachKey([&](const Key& k) {
        if (calls_[k.Slot()].target == &target) calls_[k.Slot()].cancelled = true;
    });
}

void DelayedCalls::Cancel(const Behaviour& target, const std::string& method) {
    ForEachKey([&](const Key& k) {
        Call& c = calls_[k.Slot()];
        if (c.target == &target && c.method->name == method) c.cancelled = true;
    });
}

bool DelayedCalls::IsPending(const Behaviour& target, const std::string& method) const {
    bool pending = false;
    ForEachKey([&](const Key& k) {
        const Call& c = calls_[k.Slot()];
        pending = pending ||
                  (!c.cancelled && c.target == &target && !c.alive.expired() && c.method->name == method);
    });
    return pending;
}

void DelayedCalls::MergeNewCalls() {
    if (heap_.empty()) return;
    auto earlier = [](const Key& a, const Key& b) { return a.bits < b.bits; };
    std::sort(heap_.begin(), heap_.end(), earlier);
    std::vector<Key> merged;
    merged.reserve(run_.size() - head_ + heap_.size());
    std::merge(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(), heap_.begin(), heap_.end(),
               std::back_inserter(merged), earlier);
    run_ = std::move(merged);
    head_ = 0;
    heap_.clear();
}

void DelayedCalls::RunDue(double now) {
    MergeNewCalls();
    for (;;) {
        // The next call is the earlier of the run's head and the newest calls' heap top.
        const bool fromRun = head_ < run_.size() && (heap_.empty() || run_[head_].bits < heap_.front().bits);
        if (!fromRun && heap_.empty()) break;
        const Key key = fromRun ? run_[head_] : heap_.front();
        if (key.Due() > now) break;
        if (fromRun) {
            ++head_;
        } else {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            heap_.pop_back();
        }
        const uint32_t slot = key.Slot();
        Call& call = calls_[slot];
        if (call.cancelled || call.alive.expired() || call.target->IsDestroyed()) {
            call.alive.reset();
            freeSlots_.push_back(slot);
            continue;
        }
        Behaviour* target = call.target;
        const MethodDesc* method = call.method;
        if (call.period > 0) {
            // Re-queued before the call so that the call itself can cancel its own repetition.
            Push(key.Due() + call.period, slot);
        } else {
            call.alive.reset();
            freeSlots_.push_back(slot);
        }
        target->GetEngine().Guarded(*target, method->name.c_str(), [&] { method->call(*target, Arg{}); });
    }
    if (head_ == run_.size()) {
        run_.clear();
        head_ = 0;
    }
}

}  // namespace qv
