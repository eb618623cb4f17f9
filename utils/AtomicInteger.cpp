#include "utils/AtomicInteger.h"

namespace g::utils {

// Each add is defined as a compare-and-swap loop (read, compute the wrapped sum, swap,
// retry on interference). std::atomic's fetch_add is one atomic read-modify-write with exactly
// that result and, for signed types, defined two's-complement wrap-around (C++20) -- the same
// observable behaviour without the retry loop.

AtomicInteger::AtomicInteger() : value(0) {}

AtomicInteger::AtomicInteger(int32_t initialValue) : value(initialValue) {}

int32_t AtomicInteger::Get() const {
    return value.load(std::memory_order_relaxed);
}

void AtomicInteger::Set(int32_t newValue) {
    value.store(newValue, std::memory_order_relaxed);
}

int32_t AtomicInteger::GetAndSet(int32_t newValue) {
    return value.exchange(newValue);
}

bool AtomicInteger::CompareAndSet(int32_t expect, int32_t update) {
    return value.compare_exchange_strong(expect, update);
}

int32_t AtomicInteger::GetAndIncrement() {
    return value.fetch_add(1);
}

int32_t AtomicInteger::GetAndDecrement() {
    return value.fetch_sub(1);
}

int32_t AtomicInteger::GetAndAdd(int32_t delta) {
    return value.fetch_add(delta);
}

int32_t AtomicInteger::IncrementAndGet() {
    return AddAndGet(1);
}

int32_t AtomicInteger::DecrementAndGet() {
    return AddAndGet(-1);
}

int32_t AtomicInteger::AddAndGet(int32_t delta) {
    // The new value is the previous one plus delta, wrapped; unsigned arithmetic avoids UB.
    const int32_t previous = value.fetch_add(delta);
    return static_cast<int32_t>(static_cast<uint32_t>(previous) + static_cast<uint32_t>(delta));
}

std::string AtomicInteger::ToString() const {
    return std::to_string(Get());
}

}  // namespace g::utils
