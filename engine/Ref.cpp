/*
 * Gives a new object its lifetime token and an id counted atomically from 1.
 */
#include "engine/Ref.h"

#include <atomic>

namespace qv {
namespace {
std::atomic<uint64_t> nextId{1};
}

EngineObject::EngineObject() : token_(std::make_shared<const char>('\0')), id_(nextId++) {}
EngineObject::~EngineObject() = default;

}  // namespace qv
