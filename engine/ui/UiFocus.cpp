#include "engine/ui/UiFocus.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiEventSystem.h"

namespace qv {
namespace {

bool AnyKey(const InputState& in, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (in.KeyPressed(n)) return true;
    }
    return false;
}

Vec2 Direction(const InputState& in) {
    if (AnyKey(in, {"up", "pad_up"})) return {0, 1};
    if (AnyKey(in, {"down", "pad_down"})) return {0, -1};
    if (AnyKey(in, {"left", "pad_left"})) return {-1, 0};
    if (AnyKey(in, {"right", "pad_right"})) return {1, 0};
    return {0, 0};
}

/// The buttons the keys may act on: reachable now and interactive.
std::vector<PointerTarget> Choices(const UiEventSystem& events) {
    std::vector<PointerTarget> out;
    for (PointerTarget& t : ListPointerTargets(events)) {
        const Button* b = t.object->GetComponent<Button>();
        if (t.reachable && b && b->IsInteractable()) out.push_back(std::move(t));
    }
    return out;
}

const PointerTarget* Find(const std::vector<PointerTarget>& list, const SceneObject* o) {
    for (const PointerTarget& t : list) {
        if (t.object == o) return &t;
    }
    return nullptr;
}

const PointerTarget* NearestTo(const std::vector<PointerTarget>& list, Vec2 point) {
    const PointerTarget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const PointerTarget& t : list) {
        const Vec2 d = t.rect.Center() - point;
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) best = &t, bestDistance = distance;
    }
    return best;
}

/// The next button from `from` in `dir`: ahead of it, and the one with the least distance
/// along the way plus twice the distance aside, so a button straight ahead wins over a nearer
/// one far to the side.
const PointerTarget* Next(const std::vector<PointerTarget>& list, const PointerTarget& from, Vec2 dir) {
    const PointerTarget* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (const PointerTarget& t : list) {
        if (&t == &from) continue;
        const Vec2 d = t.rect.Center() - from.rect.Center();
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 0.5f) continue;
        const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
        const float cost = along + 2 * aside;
        if (cost < bestCost) best = &t, bestCost = cost;
    }
    return best;
}

}  // namespace

bool UiFocus::Step(UiEventSystem& events, const InputState& in) {
    const Vec2 dir = Direction(in);
    const bool press = AnyKey(in, {"return", "keypad enter", "space", "pad_a"});
    const bool back = AnyKey(in, {"escape", "pad_b"});
    const bool keyPointer = AnyKey(in, {"space", "pad_a"});
    if (in.pointerPressed && !keyPointer) {
        events.SetFocused(nullptr);  // the player taps: the pointer leads again
        return false;
    }
    if (dir.x == 0 && dir.y == 0 && !press && !back) return false;
    const std::vector<PointerTarget> choices = Choices(events);
    if (back) {
        for (const PointerTarget& t : choices) {
            if (t.object->GetComponent<Button>()->cancel) {
                events.Activate(t.object);
                return keyPointer;
            }
        }
        return false;
    }
    const PointerTarget* focused = Find(choices, events.Focused());
    if (!focused) {
        // Space without a focus stays the pointer; an arrow or Enter shows the focus first.
        if (dir.x != 0 || dir.y != 0 || !keyPointer) {
            const PointerTarget* first = NearestTo(choices, events.ScreenSize() * 0.5f);
            events.SetFocused(first ? first->object : nullptr);
        }
        return false;
    }
    if (press) {
        events.Activate(focused->object);
        return keyPointer;
    }
    if (const PointerTarget* next = Next(choices, *focused, dir)) events.SetFocused(next->object);
    return false;
}

}  // namespace qv
