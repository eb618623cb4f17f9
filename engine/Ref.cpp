#include "engine/Ref.h"

#include <atomic>

#include "engine/Pool.h"

namespace qv {
namespace {
std::atomic<uint64_t> nextId{1};

// Lifetime tokens come from a pool of their own: an object's token is touched whenever a
// reference to it is made, checked or dropped, and when it is destroyed, so the tokens of
// objects made together lie together instead of among every other allocation of the moment.
template <class T>
struct TokenAllocator {
    using value_type = T;
    TokenAllocator() = default;
    template <class U>
    TokenAllocator(const TokenAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Tokens().Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Tokens().Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TokenAllocator<U>&) const {
        return true;
    }
};
}  // namespace

EngineObject::EngineObject()
    : token_(std::allocate_shared<const char>(TokenAllocator<char>(), '\0')), id_(nextId++) {}
EngineObject::~EngineObject() = default;

}  // namespace qv
