/*
 * Serves small blocks from per-size free lists and passes larger requests to the global heap. Take
 * pops the head of a list, carving a new chunk when it is empty; Give pushes the block back, so
 * the last one returned is reused first.
 */
#include "engine/Pool.h"

#include <new>

namespace qv {
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif
}  // namespace

BlockPool& BlockPool::Components() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

BlockPool& BlockPool::Objects() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

BlockPool& BlockPool::Sequences() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

BlockPool& BlockPool::PhysicsRecords() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

BlockPool& BlockPool::Tokens() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

void* BlockPool::Take(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    // Rounds up to whole steps: 40 bytes gives (40 + 15) / 16 = class 3, a 48-byte block.
    const std::size_t cls = (size + kStep - 1) / kStep;
    Lock lock(busy_);
    if (!free_[cls]) Carve(cls);
    Block* b = free_[cls];
    free_[cls] = b->next;
    return b;
}

void BlockPool::Give(void* p, std::size_t size) noexcept {
    if (!p) return;
    // The size must lead to the same class as in Take, since nothing in the block records it.
    if (!kPooled || size > kLargest) return ::operator delete(p);
    const std::size_t cls = (size + kStep - 1) / kStep;
    Lock lock(busy_);
    auto* b = static_cast<Block*>(p);
    b->next = free_[cls];
    free_[cls] = b;
}

void BlockPool::Carve(std::size_t cls) {
    const std::size_t size = cls * kStep;
    auto* chunk = static_cast<char*>(::operator new(kChunk));
    // Linked front to back, so blocks are handed out in address order.
    Block* next = nullptr;
    // For 48-byte blocks, 65536 / 48 = 1365 fit, so off starts at 65520 and the last 16 bytes stay
    // unused.
    for (std::size_t off = (kChunk / size) * size; off >= size; off -= size) {
        auto* b = reinterpret_cast<Block*>(chunk + off - size);
        b->next = next;
        next = b;
    }
    free_[cls] = next;
}

}  // namespace qv
