#pragma once
/// AtomicInteger: a 32-bit integer cell with atomic read-modify-write operations,
/// for a counter shared between threads. Arithmetic wraps around at the 32-bit limits
/// (`IncrementAndGet` on INT32_MAX gives INT32_MIN). The read-modify-write operations are
/// sequentially consistent; `Get` and `Set` are plain (relaxed) accesses with no ordering beyond
/// the atomicity of an aligned 32-bit access. Not copyable or movable.
#include <atomic>
#include <cstdint>
#include <string>

namespace g::utils {

class AtomicInteger {
  public:
    /// Holds 0.
    AtomicInteger();
    explicit AtomicInteger(int32_t initialValue);
    AtomicInteger(const AtomicInteger&) = delete;
    AtomicInteger& operator=(const AtomicInteger&) = delete;

    int32_t Get() const;
    void Set(int32_t newValue);
    /// Stores `newValue` atomically; returns the previous value.
    int32_t GetAndSet(int32_t newValue);
    /// One compare-and-swap: true and `update` stored when the value equals `expect`, else false
    /// and nothing changed.
    bool CompareAndSet(int32_t expect, int32_t update);
    /// Each adds atomically and returns the previous value.
    int32_t GetAndIncrement();
    int32_t GetAndDecrement();
    int32_t GetAndAdd(int32_t delta);
    /// Each adds atomically and returns the new value.
    int32_t IncrementAndGet();
    int32_t DecrementAndGet();
    int32_t AddAndGet(int32_t delta);
    /// The value as decimal text, "-12" for -12.
    std::string ToString() const;

  private:
    std::atomic<int32_t> value;
};

}  // namespace g::utils
