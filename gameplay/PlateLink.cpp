/*
 * Appends a plate's wiring to the frame as box and sphere meshes, and jolts the driven objects
 * when the plate goes down. Update and Decorate both walk the wiring afresh through Driven, so a
 * change of targets during play shows without any cache to refresh. Start fixes the ground height
 * that Decorate draws at, while x and z follow the plate's current position. Only Update carries
 * state from frame to frame; Decorate is const and takes its animation from engine time.
 */
#include "gameplay/PlateLink.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Feedback.h"
#include "gameplay/Floorplate.h"
#include "gameplay/Relay.h"

namespace {

constexpr float kStud = 0.22f;   // across; a node stud before a driven object is half again as big
constexpr float kClear = 0.65f;  // the row starts and ends this far from the plate and the objects

/// Adds `to` to `out`, or, for a relay, what it reaches; `seen` keeps a cycle from going round.
void Reach(const qv::SceneObject* to, std::vector<const qv::SceneObject*>& out,
           std::vector<const qv::SceneObject*>& seen) {
    // An object is marked before its relay is opened, so relays that point at each other end here,
    // and a target reached by two routes is listed once. An unset target is passed over.
    if (!to || std::find(seen.begin(), seen.end(), to) != seen.end()) return;
    seen.push_back(to);
    if (const Relay* relay = to->GetComponent<Relay>()) {
        for (const auto& target : relay->targets) Reach(target.Get(), out, seen);
        return;
    }
    out.push_back(to);
}

qv::MeshInstance Stud(qv::Vec3 at, qv::Vec3 size, qv::Color color, qv::Color glow,
                      qv::PrimitiveShape shape = qv::PrimitiveShape::Sphere) {
    qv::MeshInstance m;
    m.shape = shape;
    m.world = qv::Mat4::Trs(at, qv::Quat(), size);
    m.color = color;
    m.emission = glow;
    m.surface = qv::Surface::Metal;
    m.object = "Plate link";
    return m;
}

}  // namespace

void PlateLink::Start() {
    ground_ = Owner().Position().y;
}

std::vector<const qv::SceneObject*> PlateLink::Driven() const {
    // The plate's own object counts as seen from the start, so a relay leading back to it adds
    // nothing.
    std::vector<const qv::SceneObject*> out, seen{&Owner()};
    if (const Floorplate* plate = Owner().GetComponent<Floorplate>()) {
        Reach(plate->DownTarget.Get(), out, seen);
        Reach(plate->UpTarget.Get(), out, seen);
    }
    return out;
}

void PlateLink::Update() {
    const Floorplate* plate = Owner().GetComponent<Floorplate>();
    const bool pressed = plate && plate->pressed;
    // Only the change from released to pressed jolts; a plate held down does not repeat it.
    if (pressed && !wasPressed_)
        for (const qv::SceneObject* o : Driven()) qv::Feedback::Get().Jolt(*o, 0.09f, 0.6f);
    wasPressed_ = pressed;
}

void PlateLink::Decorate(qv::FrameDescription& frame) const {
    const Floorplate* plate = Owner().GetComponent<Floorplate>();
    if (!plate || !qv::Feedback::Get().Enabled()) return;
    const qv::Vec3 from = Owner().Position();
    const float y = ground_ + 0.03f, z = from.z + lane;
    const double now = GetEngine().Time().time;
    // One row each way, out to the farthest object on that side, a node before every object.
    for (const float side : {1.0f, -1.0f}) {
        float reach = 0;
        std::vector<float> nodes;
        for (const qv::SceneObject* o : Driven()) {
            // Distance is measured along x alone and is negative for objects on the other side,
            // which the next test drops too.
            const float d = (o->Position().x - from.x) * side;
            // Keeps reach above kClear, so the inlaid line has a positive length and count cannot
            // be negative.
            if (d <= 2 * kClear) continue;
            nodes.push_back(d - kClear);
            reach = std::max(reach, d - kClear);
        }
        if (nodes.empty()) continue;
        // An object 4 units away gives reach 3.35 and 2.7 / 0.5 = 5.4, so count is 5: six studs
        // from 0.65 to 3.15, then the node at 3.35. Spacing must be above zero.
        const int count = static_cast<int>(std::floor((reach - kClear) / spacing));
        const qv::Color inlay = plate->pressed ? lit : rest;
        const float inlayGlow = plate->pressed ? 0.5f : 0.05f;
        // The inlaid line under the studs.
        frame.meshes.push_back(Stud(
            {from.x + side * (kClear + reach) / 2, y - 0.02f, z}, {reach - kClear, 0.03f, 0.05f}, inlay,
            {inlay.r * inlayGlow, inlay.g * inlayGlow, inlay.b * inlayGlow, 1}, qv::PrimitiveShape::Box));
        for (int i = 0; i <= count; ++i) {
            const float d = kClear + static_cast<float>(i) * spacing;
            // Pressed: a bright band runs out from the plate twice a second.
            const float wave = 0.5f + 0.5f * static_cast<float>(std::sin(now * 12.0 - d * 2.2));
            // Squaring narrows the bright part of the wave; the glow runs from 0.45 to 1.
            const float glow = plate->pressed ? 0.45f + 0.55f * wave * wave : 0.12f;
            const qv::Color c = plate->pressed ? lit : rest;
            frame.meshes.push_back(Stud({from.x + side * d, y, z}, {kStud, kStud * 0.5f, kStud}, c,
                                        {c.r * glow, c.g * glow, c.b * glow, 1}));
        }
        for (const float d : nodes) {
            const float glow = plate->pressed ? 1.0f : 0.2f;
            const qv::Color c = plate->pressed ? lit : rest;
            frame.meshes.push_back(Stud({from.x + side * d, y, z}, {kStud * 1.8f, kStud * 0.9f, kStud * 1.8f},
                                        c, {c.r * glow, c.g * glow, c.b * glow, 1}));
        }
    }
}

void PlateLink::Describe(qv::ClassInfo<PlateLink>& c) {
    c.Field("rest", &PlateLink::rest);
    c.Field("lit", &PlateLink::lit);
    c.Field("spacing", &PlateLink::spacing);
    c.Field("lane", &PlateLink::lane);
}
