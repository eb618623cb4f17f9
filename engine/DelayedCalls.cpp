#include "engine/DelayedCalls.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace qv {

double DelayedCalls::Key::Due() const {
    return std::bit_cast<double>(static_cast<uint64_t>(bits >> 64));
}

void DelayedCalls::Push(double due, uint32_t slot, std::vector<Key>* aside) {
    if (!(due >= 0)) due = 0;  // keeps the bit pattern ordered (no negatives, no NaN)
    const KeyBits dueBits = std::bit_cast<uint64_t>(due + 0.0);  // + 0.0 turns -0 into +0
    const Key key{(dueBits << 64) | (static_cast<KeyBits>(nextOrder_++) << 32) | slot};
    calls_[slot].due = due;
    if (aside) {
        aside->push_back(key);
        return;
    }
    heap_.push_back(key);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void DelayedCalls::Link(uint32_t slot) {
    Call& c = calls_[slot];
    uint32_t& head = c.target->invokes_;
    if (head == kNone) {
        head = slot;
        c.prev = slot;
    } else {
        const uint32_t tail = calls_[head].prev;
        calls_[tail].next = slot;
        c.prev = tail;
        calls_[head].prev = slot;
    }
    c.next = kNone;
}

void DelayedCalls::Unlink(uint32_t slot) {
    Call& c = calls_[slot];
    uint32_t& head = c.target->invokes_;
    if (slot == head) {
        head = c.next;
        if (head != kNone) calls_[head].prev = c.prev;
    } else {
        calls_[c.prev].next = c.next;
        calls_[c.next != kNone ? c.next : head].prev = c.prev;
    }
    c.prev = c.next = kNone;
}

void DelayedCalls::Release(uint32_t slot) {
    calls_[slot] = Call{};
    freeSlots_.push_back(slot);
}

void DelayedCalls::Schedule(Behaviour& target, const std::string& method, double now, double delay,
                            double period) {
    if (target.IsDestroyed()) return;  // it could never run, and the behaviour goes at the frame's end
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
    calls_[slot] = Call{&target, m, period};
    Link(slot);
    Push(now + std::max(0.0, delay), slot);
}

void DelayedCalls::Cancel(Behaviour& target) {
    // The slots stay taken until their keys come up; only the links go.
    while (target.invokes_ != kNone) {
        const uint32_t slot = target.invokes_;
        calls_[slot].cancelled = true;
        Unlink(slot);
    }
}

void DelayedCalls::Cancel(Behaviour& target, const std::string& method) {
    for (uint32_t slot = target.invokes_; slot != kNone;) {
        const uint32_t next = calls_[slot].next;
        if (calls_[slot].method->name == method) {
            calls_[slot].cancelled = true;
            Unlink(slot);
        }
        slot = next;
    }
}

double DelayedCalls::NextDue(const Behaviour& target, const std::string& method) const {
    double next = -1;
    for (uint32_t slot = target.invokes_; slot != kNone; slot = calls_[slot].next) {
        const Call& c = calls_[slot];
        if (c.method->name == method && (next < 0 || c.due < next)) next = c.due;
    }
    return next;
}

bool DelayedCalls::IsPending(const Behaviour& target, const std::string& method) const {
    for (uint32_t slot = target.invokes_; slot != kNone; slot = calls_[slot].next) {
        if (calls_[slot].method->name == method) return true;
    }
    return false;
}

double DelayedCalls::NextDue(Call& call, double due, double now) {
    // Once time is huge a period can be below the spacing of doubles, and `due + period` would
    // be `due` again: the next due is at least the next instant there is.
    double next = due + call.period;
    if (!(next > due)) next = std::nextafter(due, INFINITY);
    // A call that falls behind catches up, but only so far in one pass: a tiny period must not
    // hold the frame for ever.
    if (call.pass != now) call.pass = now, call.runsThisPass = 0;
    // (Past the tolerance within which a due time counts as reached, or the pass would go on.)
    if (++call.runsThisPass >= kMaxRunsPerPass && next <= now + kWaitTolerance)
        next = std::nextafter(now + kWaitTolerance, INFINITY);
    return next;
}

void DelayedCalls::RunDue(double now) {
    while (!heap_.empty()) {
        const Key key = heap_.front();
        if (key.Due() > now + kWaitTolerance) break;
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        heap_.pop_back();
        const uint32_t slot = key.Slot();
        Call& call = calls_[slot];
        if (call.cancelled) {
            Release(slot);
            continue;
        }
        Behaviour* target = call.target;
        const MethodDesc* method = call.method;
        if (call.period > 0) {
            // Re-queued before the call so that the call itself can cancel its own repetition. A
            // repetition due after this instant waits for the next pass even when it falls
            // within the tolerance that lets a due time count as reached: it is a later instant.
            const double next = NextDue(call, key.Due(), now);
            Push(next, slot, next > now ? &later_ : nullptr);
        } else {
            Unlink(slot);
            Release(slot);
        }
        target->GetEngine().Guarded(*target, method->name.c_str(), [&] { method->call(*target, Arg{}); });
    }
    for (const Key& key : later_) {
        heap_.push_back(key);
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    later_.clear();
}

}  // namespace qv
