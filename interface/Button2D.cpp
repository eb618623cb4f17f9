/*
 * Animates a button's position and scale towards stored targets: the operations set targetPos,
 * maxScale and the look, and Update moves the rectangle a step each frame. While action is set, a
 * timed slide controls the position and pushes leave the target alone; afterwards per-frame easing
 * takes over. Both need the rectangle and resting place from Resolve, which Show and Hide run
 * themselves if Start has not done so yet.
 */
#include "interface/Button2D.h"

#include "engine/Engine.h"
#include "interface/UiTrace.h"

namespace {
float Now() {
    return static_cast<float>(qv::Time().realtimeSinceStartup);
}
qv::Vec3 Flat(qv::Vec2 v) {
    return {v.x, v.y, 0};
}
qv::Vec2 Planar(qv::Vec3 v) {
    return {v.x, v.y};
}
}  // namespace

void Button2D::Resolve() {
    if (uiImage) uiRect = uiImage->Owner().GetComponent<qv::RectTransform>();
    // The glow that counts is the one on the label's object; without a label there is none.
    if (uiTextGlow) uiTextGlow = uiText ? uiText->Owner().GetComponent<qv::Outline>() : nullptr;
    if (uiText) uiRect = uiText->Owner().GetComponent<qv::RectTransform>();
    // Has to be read before a slide moves the rectangle, because every later target is computed
    // from it.
    startPosition = Flat(uiRect->anchoredPosition);
    isInit = true;
}

qv::Vec3 Button2D::Direction(qv::Vec3 from) const {
    const qv::Vec2 d = vector->anchoredPosition - Planar(from);
    const float len = d.Length();
    // A marker offset of (30, 40) has length 50 and gives (0.6, 0.8); the length test avoids a
    // division by zero.
    return len > 0 ? Flat(d / len) : qv::Vec3{};
}

void Button2D::Show() {
    if (!isInit) Resolve();
    action = true;
    startTimeHide = Now();
    // An absolute position, not an offset from rest: with direction (0, 1) the slide begins at (0,
    // 200) wherever the resting place is.
    currentPos = Direction({}) * kSlideDistance;
    targetPos = startPosition;
}

void Button2D::Hide() {
    if (!isInit) Resolve();
    action = true;
    startTimeHide = Now();
    targetPos = startPosition + Direction(startPosition) * kSlideDistance;
    locked = false;
    playLocked = false;
    SetState(false);
    // Starting from the present position lets a hide that interrupts a show continue without a
    // jump.
    currentPos = Flat(uiRect->anchoredPosition);
}

void Button2D::SetState(bool pressed) {
    if (!pressed) {
        if (uiImage) {
            uiImage->sprite = normalSpr;
            uiImage->color.a = normalAlpha;
        }
        if (uiTextGlow) uiTextGlow->SetEnabled(false);
        if (uiText) uiText->color.a = normalAlpha;
        maxScale = startScale;
    }
    if (locked && pressed) {
        if (uiImage) {
            uiImage->sprite = pressedSpr;
            uiImage->color.a = pressedAlpha;
        }
        if (uiTextGlow) uiTextGlow->SetEnabled(true);
        if (uiText) uiText->color.a = pressedAlpha;
        // Computed from startScale, so repeated presses do not compound: a scale of 1 goes to 1.2
        // and stays there.
        maxScale = startScale * scaleFactor;
    }
}

void Button2D::Locked(bool state) {
    // Stored first, because SetState(true) does nothing while locked is false.
    locked = state;
    SetState(state);
}

void Button2D::PlayLocked(bool state) {
    playLocked = state;
}

void Button2D::PushTo(bool state) {
    targetPos = state ? startPosition + Direction(startPosition) * kPushDistance : startPosition;
}

void Button2D::Push(bool state) {
    push = state;
    // During a slide targetPos is the slide's end point, so a push must not replace it.
    if (action) return;
    // Only a push is refused here; a release passes, so a pushed button can return to rest after
    // the play lock is cleared.
    if (state && !playLocked) return;
    PushTo(state);
}

void Button2D::PushNow(bool state) {
    if (action) return;
    PushTo(state);
}

void Button2D::SetMainColor(qv::Color c) {
    mainColor = c;
}

void Button2D::Start() {
    Resolve();
    startScale = maxScale = uiRect->LocalScale();
}

void Button2D::Update() {
    qv::RectTransform& rect = *uiRect;
    if (action) {
        const float t = (Now() - startTimeHide) * kSlideSpeed;
        // After 0.125 s t is 0.5, halfway; the clamp keeps a late frame from overshooting the
        // target.
        rect.anchoredPosition = qv::Lerp(Planar(currentPos), Planar(targetPos), qv::Clamp01(t));
        if (t > 1) action = false;
    } else {
        // Covers a tenth of what remains each frame: 100 units away, it moves 10, then 9.
        rect.anchoredPosition = qv::Lerp(rect.anchoredPosition, Planar(targetPos), kMoveEasing);
    }
    qv::Vec3 scale = rect.LocalScale();
    scale.x = qv::Lerp(scale.x, maxScale.x, kScaleEasing);
    scale.y = qv::Lerp(scale.y, maxScale.y, kScaleEasing);
    rect.SetLocalScale(scale);
    TraceUiMotion(*this, &rect);
}

void Button2D::Describe(qv::ClassInfo<Button2D>& c) {
    c.Field("normalSpr", &Button2D::normalSpr);
    c.Field("normalAlpha", &Button2D::normalAlpha);
    c.Field("pressedSpr", &Button2D::pressedSpr);
    c.Field("pressedAlpha", &Button2D::pressedAlpha);
    c.Field("uiImage", &Button2D::uiImage);
    c.Field("uiText", &Button2D::uiText);
    c.Field("uiTextGlow", &Button2D::uiTextGlow);
    c.Field("uiRect", &Button2D::uiRect);
    c.Field("disableSwitchColors", &Button2D::disableSwitchColors);
    c.Field("vector", &Button2D::vector);
    c.Field("scaleFactor", &Button2D::scaleFactor);
    c.Field("locked", &Button2D::locked);
    c.Field("targetPos", &Button2D::targetPos);
    c.Field("startTimeHide", &Button2D::startTimeHide);
    c.Field("startScale", &Button2D::startScale);
    c.Field("action", &Button2D::action);
    c.Field("push", &Button2D::push);
    c.Field("oldColor", &Button2D::oldColor);
    c.Field("maxScale", &Button2D::maxScale);
    c.Field("isInit", &Button2D::isInit);
    c.Field("currentPos", &Button2D::currentPos);
    c.Field("startPosition", &Button2D::startPosition);
    c.Method("Show", &Button2D::Show);
    c.Method("Hide", &Button2D::Hide);
    c.Method("SetState", &Button2D::SetState);
    c.Method("Locked", &Button2D::Locked);
    c.Method("PlayLocked", &Button2D::PlayLocked);
    c.Method("Push", &Button2D::Push);
    c.Method("PushNow", &Button2D::PushNow);
}
