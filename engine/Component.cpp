/*
 * Connects components to the engine that runs them. Requests to switch on or off, run timed
 * sequences or schedule calls by name go through the owning object to its engine, whose sequence
 * runner and delayed-call queue do the work. Memory comes from a shared block pool instead of the
 * general heap.
 */
#include "engine/Component.h"

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Pool.h"
#include "engine/SequenceRunner.h"

namespace qv {
void* Component::operator new(std::size_t size) {
    return BlockPool::Components().Take(size);
}

// The virtual destructor makes `size` that of the most derived class, so it matches what Take was
// given.
void Component::operator delete(void* p, std::size_t size) noexcept {
    BlockPool::Components().Give(p, size);
}

Component::~Component() = default;

// owner_ is still null during construction, so constructors must not call anything that reaches
// the engine.
Engine& Component::GetEngine() const {
    return owner_->engine_;
}

// One counter serves every TypeTestId<T>, so ids run 0, 1, 2 in order of first use and can index
// TypeTests::offsets.
uint32_t detail::NextTypeTestId() {
    static uint32_t next = 0;
    return next++;
}

std::string_view Component::ClassName() const {
    return class_ ? std::string_view(class_->name) : "Component";
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || IsDestroyed()) return;
    enabled_ = enabled;
    // Before Awake, or under an inactive object, only the switch is recorded and no hooks run.
    if (!IsAwoken(life_) || !owner_->ActiveInHierarchy()) return;
    std::vector<Component*> one{this};
    if (enabled)
        GetEngine().Activate(one);
    else
        GetEngine().Deactivate(one);
}

Behaviour::~Behaviour() = default;

SequenceHandle Behaviour::StartSequence(Sequence seq) {
    if (!seq.Valid()) return {};
    // Only the object's state counts: a disabled behaviour on an active object can still start
    // sequences.
    if (IsDestroyed() || !Owner().ActiveInHierarchy()) {
        Log("Sequence could not be started on " + std::string(ClassName()) + " because the object '" +
            Owner().Name() + "' is inactive");
        return {};
    }
    return GetEngine().Sequences().Start(*this, std::move(seq), "");
}

SequenceHandle Behaviour::StartSequence(const std::string& name, const Arg& arg) {
    const SequenceDesc* d = Class() ? Class()->FindSequence(name) : nullptr;
    if (!d) return {};
    if (IsDestroyed() || !Owner().ActiveInHierarchy()) {
        Log("Sequence " + name + " could not be started on " + std::string(ClassName()) +
            " because the object '" + Owner().Name() + "' is inactive");
        return {};
    }
    // The sequence is made only once the checks have passed, so a refused start never calls
    // `make`.
    return GetEngine().Sequences().Start(*this, d->make(*this, arg), name);
}

void Behaviour::StopSequence(const SequenceHandle& handle) {
    if (handle) GetEngine().Sequences().Stop(handle.Id());
}

void Behaviour::StopSequence(const std::string& name) {
    GetEngine().Sequences().StopNamed(*this, name);
}

void Behaviour::StopAllSequences() {
    GetEngine().Sequences().StopAll(*this);
}

// Counts from the frame's scaled time: at 2.0 a delay of 0.5 is due at 2.5, and a negative delay
// counts as 0. Period 0 means once.
void Behaviour::Invoke(const std::string& method, float delay) {
    GetEngine().Delayed().Schedule(*this, method, GetEngine().Time().time, delay, 0);
}

void Behaviour::InvokeRepeating(const std::string& method, float delay, float period) {
    // The call is still scheduled: RunDue re-queues only periods above 0, so a period of -1 runs
    // once.
    if (period <= 0) {
        Log("InvokeRepeating " + method + ": the period must be above 0; calling it once");
    }
    GetEngine().Delayed().Schedule(*this, method, GetEngine().Time().time, delay, period);
}

void Behaviour::CancelInvoke() {
    GetEngine().Delayed().Cancel(*this);
}

void Behaviour::CancelInvoke(const std::string& method) {
    GetEngine().Delayed().Cancel(*this, method);
}

// A one-shot call is unlinked before it runs, so from inside it this no longer counts it; a
// repeating call is still pending.
bool Behaviour::IsInvoking(const std::string& method) const {
    return GetEngine().Delayed().IsPending(*this, method);
}

}  // namespace qv
