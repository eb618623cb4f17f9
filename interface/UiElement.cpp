/*
 * Animates an element against real time, along two independent paths. Show and Hide only record a
 * start point, an end point and a start time; Update then moves the rectangle between them until
 * the slide is over. Fades and delayed deactivation are sequences that check the clock once per
 * frame. Init fixes the resting place that the slides refer to, so it has to run before the
 * element is first moved.
 */
#include "interface/UiElement.h"

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "interface/UiTrace.h"

namespace {
float Now() {
    return static_cast<float>(qv::Time().realtimeSinceStartup);
}
qv::Vec3 Flat(qv::Vec2 v) {
    return {v.x, v.y, 0};
}
}  // namespace

qv::RectTransform& UiElement::Rect() const {
    if (qv::RectTransform* r = selfTransform.Get()) return *r;
    return Owner().Require<qv::RectTransform>();
}

qv::Vec3 UiElement::Offset() const {
    // Only the marker's direction counts; a marker at the origin gives no offset.
    const qv::Vec2 p = vector->anchoredPosition;
    // A marker at (30, 40) has length 50, so the offset is (0.6, 0.8) * 200 = (120, 160).
    const float len = p.Length();
    if (len <= 0) return {};
    return Flat(p / len * kSlideDistance);
}

void UiElement::Init() {
    // A second run could take a position in mid-slide as the resting place. Show and Hide call
    // Init themselves because they may come before Start.
    if (init) return;
    init = true;
    selfTransform = Owner().GetComponent<qv::RectTransform>();
    startPosition = targetPos = Flat(Rect().anchoredPosition);
}

void UiElement::Show() {
    Init();
    action = true;
    startTimeHide = Now();
    if (vector) {
        currentPos = startPosition + Offset();
        targetPos = startPosition;
    } else {
        currentPos = targetPos = startPosition;
    }
}

void UiElement::Hide() {
    Init();
    action = true;
    startTimeHide = Now();
    // Starts from the present position, so a Hide during a Show turns back without a jump.
    currentPos = Flat(Rect().anchoredPosition);
    targetPos = vector ? startPosition + Offset() : startPosition;
}

qv::Sequence UiElement::CanvasGroupAlpha(float alpha, float delay) {
    qv::Ref<qv::CanvasGroup> group = Owner().GetComponent<qv::CanvasGroup>();
    // Always the full range: a screen shown again starts from transparent.
    const float from = alpha < 0.5f ? 1.0f : 0.0f;
    const float to = alpha < 0.5f ? 0.0f : 1.0f;
    const float start = Now();
    if (!group) co_return;
    for (;;) {
        // A zero duration would make 0 * infinity; it means "at once".
        const float v = delay > 0 ? (Now() - start) * (1.0f / delay) : 1.0f;
        group->alpha = qv::Lerp(from, to, qv::Clamp01(v));
        if (v >= 1) {
            // The ramp ends at 0 or 1; a target such as 0.8 is set only here, after a ramp to 1.
            group->alpha = alpha;
            co_await qv::NextFrame{};
            co_return;
        }
        co_await qv::NextFrame{};
    }
}

qv::Sequence UiElement::DisableDelay(float delay) {
    const float deadline = Now() + delay;
    bool passed = false;
    for (;;) {
        if (passed) {
            Owner().SetActive(false);
            co_return;
        }
        // Noting the deadline and acting a frame later leaves a frame in which a fade or slide of
        // equal length can finish.
        if (Now() > deadline) passed = true;
        co_await qv::NextFrame{};
    }
}

void UiElement::DisableDelayUI(float delay) {
    StartSequence(DisableDelay(delay));
}

qv::Sequence UiElement::FreezeInput(float delay) {
    Owner().SetActive(true);
    co_await DisableDelay(delay);
}

void UiElement::Start() {
    Init();
}

void UiElement::Update() {
    if (action) {
        // currentPos stays at the start point for the whole slide; 0.125 s gives t = 0.5, halfway.
        const float t = (Now() - startTimeHide) * kSlideSpeed;
        Rect().anchoredPosition = qv::Lerp(qv::Vec2{currentPos.x, currentPos.y},
                                           qv::Vec2{targetPos.x, targetPos.y}, qv::Clamp01(t));
        // Cleared after the clamped position is written, so the last step lands exactly on
        // targetPos.
        if (t > 1) action = false;
    }
    TraceUiMotion(*this, selfTransform.Get());
}

void UiElement::Describe(qv::ClassInfo<UiElement>& c) {
    c.Field("uiImage", &UiElement::uiImage);
    c.Field("uiText", &UiElement::uiText);
    c.Field("vector", &UiElement::vector);
    c.Field("action", &UiElement::action);
    c.Field("currentPos", &UiElement::currentPos);
    c.Field("init", &UiElement::init);
    c.Field("selfTransform", &UiElement::selfTransform);
    c.Field("startPosition", &UiElement::startPosition);
    c.Field("startTimeHide", &UiElement::startTimeHide);
    c.Field("targetPos", &UiElement::targetPos);
    c.Method("Init", &UiElement::Init);
    c.Method("Show", &UiElement::Show);
    c.Method("Hide", &UiElement::Hide);
    c.Method("DisableDelayUI", &UiElement::DisableDelayUI);
    c.Sequence("DisableDelay", &UiElement::DisableDelay);
    c.Sequence("FreezeInput", &UiElement::FreezeInput);
}
