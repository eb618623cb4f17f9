/*
 * Each frame this looks through the object's other behaviours for a pending delayed call named
 * `method` and, once one is at most `lead` seconds away, draws a glow and now and then sparks.
 */
#include "gameplay/TrapTell.h"

#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Feedback.h"

void TrapTell::Update() {
    qv::Engine& engine = GetEngine();
    qv::Feedback& fx = qv::Feedback::Get();
    if (!fx.Enabled() || method.empty()) return;
    const double now = engine.Time().time;
    for (qv::Behaviour* b : Owner().GetComponents<qv::Behaviour>()) {
        if (b == this) continue;
        const double due = engine.Delayed().NextDue(*b, method);
        const double left = due - now;
        // A negative due time counts as no pending call. What passes has 0 < left <= lead, so the
        // division by `lead` below cannot be by zero: lead 0.6 and left 0.15 give nearness 0.75
        // and glow strength 2.75.
        if (due < 0 || left <= 0 || left > lead) continue;
        // A short glow each frame, growing as the call nears; sparks on every sixth frame.
        const float nearness = 1 - static_cast<float>(left) / lead;
        fx.Glow(Owner().Position() + offset, color, 0.5f + 3 * nearness, 0.05f);
        if (engine.Time().frameCount % 6 == 0)
            fx.Puff(Owner().Position() + qv::Vec3{0, 0.2f, -0.3f}, {color.r, color.g, color.b, 0.8f}, 1,
                    0.3f);
        return;
    }
}

void TrapTell::Describe(qv::ClassInfo<TrapTell>& c) {
    c.Field("method", &TrapTell::method);
    c.Field("lead", &TrapTell::lead);
    c.Field("color", &TrapTell::color);
    c.Field("offset", &TrapTell::offset);
}
