#pragma once
/// Asking the caches ahead for memory a pass will soon read: the teardown of many objects in one
/// frame, whose memory has mostly left the caches by then.
#include <cstddef>
#include <cstdint>

namespace qv {

/// Every cache line of `bytes` from `p`. Only asks; reads and changes nothing.
inline void PrefetchBytes(const void* p, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    for (std::uintptr_t line = start & ~std::uintptr_t{63}; line < start + bytes; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace qv
