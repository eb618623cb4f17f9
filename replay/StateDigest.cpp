/*
 * Folds the engine, preferences and random generator into one running hash. StateDigest feeds the
 * fields in a fixed order through Fnv1a, and AddObject walks the scene tree beneath each root.
 * Recordings store the results, so adding, dropping or reordering a field makes existing digests
 * stop matching.
 */
#include "replay/StateDigest.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "sdk/Random.h"

namespace qv {
namespace {

void AddVec3(Fnv1a& h, Vec3 v) {
    h.F32(v.x);
    h.F32(v.y);
    h.F32(v.z);
}

// Hashes an object before its children. Components other than the two kinds below add nothing.
void AddObject(Fnv1a& h, const SceneObject& o) {
    h.Text(o.Name());
    h.U64(o.ActiveSelf() ? 1 : 0);
    AddVec3(h, o.LocalPosition());
    const Quat q = o.LocalRotation();
    h.F32(q.x);
    h.F32(q.y);
    h.F32(q.z);
    h.F32(q.w);
    AddVec3(h, o.LocalScale());
    for (const auto& c : o.Components()) {
        if (const auto* body = ComponentCast<const Rigidbody>(c.get())) {
            AddVec3(h, body->Velocity());
            AddVec3(h, body->AngularVelocity());
        } else if (const auto* mover = ComponentCast<const CharacterController>(c.get())) {
            AddVec3(h, mover->Velocity());
        }
    }
    // The count marks where the list of children ends, so moving an object from child to sibling
    // changes the digest.
    h.U64(o.ChildCount());
    for (size_t i = 0; i < o.ChildCount(); ++i) AddObject(h, *o.Child(i));
}

}  // namespace

// The xor comes before the multiply, as FNV-1a requires, and the product wraps at 64 bits. Numbers
// arrive as their bytes in memory, so the digest depends on the machine's byte order.
void Fnv1a::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ ^= p[i];
        hash_ *= 0x100000001b3ull;
    }
}

uint64_t StateDigest() {
    const Engine& e = Engine::Get();
    Fnv1a h;
    const TimeState& t = e.Time();
    h.U64(t.frameCount);
    h.F64(t.time);
    h.F64(t.realtimeSinceStartup);
    h.F64(t.timeScale);
    // Widened with its sign first, so a negative index gives the same 64 bits whatever the width
    // of its type.
    h.U64(static_cast<uint64_t>(static_cast<int64_t>(e.LoadedLevel().index)));
    h.Text(e.LoadedLevel().name);
    const InputState& in = e.Input();
    h.F32(in.horizontal);
    // One bit per flag: held and just pressed gives 3, a press and release within one frame
    // without held gives 6.
    h.U64((in.pointerHeld ? 1u : 0u) | (in.pointerPressed ? 2u : 0u) | (in.pointerReleased ? 4u : 0u));
    h.F32(in.pointerPosition.x);
    h.F32(in.pointerPosition.y);
    h.U64(in.keysPressed.size());
    for (const std::string& key : in.keysPressed) h.Text(key);
    h.U64(e.Roots().size());
    for (const auto& root : e.Roots()) AddObject(h, *root);
    for (const Prefs::Entry& p : Prefs::Get().All()) {
        h.Text(p.key);
        h.U64(static_cast<uint64_t>(p.kind));
        switch (p.kind) {
            case Prefs::Kind::Int:
                h.U64(static_cast<uint64_t>(static_cast<int64_t>(p.intValue)));
                break;
            case Prefs::Kind::Float:
                h.F32(p.floatValue);
                break;
            case Prefs::Kind::Text:
                h.Text(p.textValue);
                break;
        }
    }
    // Shows an extra or missing random draw even before it has moved anything in the scene.
    h.U64(Random::State());
    return h.Value();
}

std::string DigestText(uint64_t digest) {
    // Sixteen digits and the terminating zero. Leading zeros are kept: 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace qv
