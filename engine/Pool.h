#pragma once
/// Small-block pools: free lists by size class (16-byte steps up to 512 bytes), carved from
/// 64 KiB chunks that live for the process. Objects made one after another lie next to each
/// other, so passes over many of them (the frame step, the sequence resumes) read memory in
/// order instead of hopping over everything else allocated in between. Under the address
/// sanitizer every block is a plain allocation, so it still sees each object's own bounds.
#include <atomic>
#include <cstddef>
#include <thread>

namespace qv {

class BlockPool {
  public:
    static constexpr std::size_t kStep = 16, kLargest = 512, kChunk = 64 * 1024;
    /// The pools by kind; never destroyed, since blocks may be given back during static teardown.
    static BlockPool& Components();
    static BlockPool& Objects();
    static BlockPool& Sequences();
    static BlockPool& PhysicsRecords();
    static BlockPool& Tokens();

    void* Take(std::size_t size);
    void Give(void* p, std::size_t size) noexcept;

  private:
    struct Block {
        Block* next;
    };
    void Carve(std::size_t sizeClass);
    // Made and freed on the frame loop, but a stray thread stays safe. A flag, not a mutex:
    // the lock is all but never contended, and a level load takes it thousands of times.
    class Lock {
      public:
        explicit Lock(std::atomic_flag& flag) : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~Lock() { flag_.clear(std::memory_order_release); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        std::atomic_flag& flag_;
    };
    std::atomic_flag busy_;
    Block* free_[kLargest / kStep + 1] = {};
};

}  // namespace qv
