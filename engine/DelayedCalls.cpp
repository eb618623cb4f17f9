#include "engine/DelayedCalls.h"

#include <algorithm>
#include <array>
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
    const Key key{(dueBits << 64) | (static_cast<KeyBits>(nextOrder_++) << 32) | slot};
    if (running_) {
        heap_.push_back(key);
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    } else {
        fresh_.push_back(key);
    }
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

bool DelayedCalls::IsPending(const Behaviour& target, const std::string& method) const {
    for (uint32_t slot = target.invokes_; slot != kNone; slot = calls_[slot].next) {
        if (calls_[slot].method->name == method) return true;
    }
    return false;
}

void DelayedCalls::SortFresh() {
    auto earlier = [](const Key& a, const Key& b) { return a.bits < b.bits; };
    if (std::is_sorted(fresh_.begin(), fresh_.end(), earlier)) return;
    if (fresh_.size() < 512) {
        std::sort(fresh_.begin(), fresh_.end(), earlier);
        return;
    }
    // Many calls at once (a level's worth): a stable radix sort on the due time's bits costs a
    // few passes over them where a comparison sort's mispredicted branches cost far more. The
    // keys are in scheduling order, so stability orders equal due times as scheduled. Bytes
    // that every key shares are skipped.
    const size_t n = fresh_.size();
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const Key& k : fresh_) {
        const auto due = static_cast<uint64_t>(k.bits >> 64);
        for (int b = 0; b < 8; ++b) ++counts[b][(due >> (8 * b)) & 0xff];
    }
    scratch_.resize(n);
    for (int b = 0; b < 8; ++b) {
        auto& count = counts[b];
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;
        uint32_t sum = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (const Key& k : fresh_)
            scratch_[count[(static_cast<uint64_t>(k.bits >> 64) >> (8 * b)) & 0xff]++] = k;
        fresh_.swap(scratch_);
    }
}

void DelayedCalls::MergeFresh() {
    if (fresh_.empty()) return;
    SortFresh();
    if (head_ == run_.size()) {
        run_.swap(fresh_);
        fresh_.clear();
        head_ = 0;
        return;
    }
    const size_t h = fresh_.size();
    if (head_ < h) {
        // No room in front: rebuild with room for the next frames' merges to happen in place.
        const size_t waiting = run_.size() - head_;
        const size_t room = std::max<size_t>(h + waiting / 2, 256);
        std::vector<Key> rebuilt(room + waiting);
        std::copy(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(),
                  rebuilt.begin() + static_cast<std::ptrdiff_t>(room));
        run_.swap(rebuilt);
        head_ = room;
    }
    // Only the run's keys up to the last fresh one interleave with the fresh keys; the merge
    // writes into the room in front, never past the run key it reads next.
    const KeyBits last = fresh_.back().bits;
    const size_t split =
        static_cast<size_t>(std::upper_bound(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(),
                                             last, [](KeyBits v, const Key& k) { return v < k.bits; }) -
                            run_.begin());
    size_t out = head_ - h, i = head_, j = 0;
    while (j < h) run_[out++] = (i < split && run_[i].bits < fresh_[j].bits) ? run_[i++] : fresh_[j++];
    head_ -= h;
    fresh_.clear();
}

void DelayedCalls::RunDue(double now) {
    MergeFresh();
    running_ = true;
    for (;;) {
        // The next call is the earlier of the run's head and the heap top (calls scheduled by
        // the calls of this pass).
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
        if (call.cancelled) {
            Release(slot);
            continue;
        }
        Behaviour* target = call.target;
        const MethodDesc* method = call.method;
        if (call.period > 0) {
            // Re-queued before the call so that the call itself can cancel its own repetition.
            Push(key.Due() + call.period, slot);
        } else {
            Unlink(slot);
            Release(slot);
        }
        target->GetEngine().Guarded(*target, method->name.c_str(), [&] { method->call(*target, Arg{}); });
    }
    running_ = false;
    if (head_ == run_.size()) {
        run_.clear();
        head_ = 0;
    }
    // What this pass scheduled waits with the next frame's fresh calls, in scheduling order.
    if (!heap_.empty()) {
        std::sort(heap_.begin(), heap_.end(), [](const Key& a, const Key& b) {
            return static_cast<uint64_t>(a.bits) < static_cast<uint64_t>(b.bits);
        });
        fresh_.insert(fresh_.begin(), heap_.begin(), heap_.end());
        heap_.clear();
    }
}

}  // namespace qv
