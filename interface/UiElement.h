#pragma once
/// UiElement: an animated element of an interface screen. It slides in from, and out to, a point
/// 200 canvas units from its resting place in the direction of its marker `vector`; each slide
/// takes 0.25 s of real time, so it plays during a pause. A screen is an element whose object
/// also carries a CanvasGroup; ScreenProcedures fades it and slides its direct children.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

class UiElement : public qv::Behaviour {
  public:
    /// Canvas units between the resting place and the slid-out point.
    static constexpr float kSlideDistance = 200;
    /// Slides take 1 / kSlideSpeed seconds of real time.
    static constexpr float kSlideSpeed = 4;

    qv::Ref<qv::Image> uiImage;                ///< set with the scene; no operation reads it
    qv::Ref<qv::Text> uiText;                  ///< set with the scene; no operation reads it
    qv::Ref<qv::RectTransform> vector;         ///< direction marker; may be absent
    bool action = false;                       ///< a slide is in progress
    qv::Vec3 currentPos;                       ///< where the current slide starts
    bool init = false;                         ///< Init has run
    qv::Ref<qv::RectTransform> selfTransform;  ///< own rectangle, cached by Init
    qv::Vec3 startPosition;                    ///< resting place: the anchored position at Init
    float startTimeHide = 0;                   ///< real time the current slide began
    qv::Vec3 targetPos;                        ///< where the current slide ends

    /// Once per element: caches the own rectangle and takes the resting place from it.
    void Init();
    /// Slides in from the offset point to the resting place (no marker: jumps to rest).
    void Show();
    /// Slides out from where the element is now to the offset point (no marker: to rest).
    void Hide();
    /// Fades this object's CanvasGroup over `delay` real seconds from 0 to 1 (`alpha` >= 0.5) or
    /// from 1 to 0, then sets exactly `alpha`. Does nothing without a CanvasGroup.
    qv::Sequence CanvasGroupAlpha(float alpha, float delay);
    /// Deactivates this object on the frame after the first frame past `delay` real seconds.
    qv::Sequence DisableDelay(float delay);
    /// Starts DisableDelay(delay) on this element (for interface events).
    void DisableDelayUI(float delay);
    /// Activates this object, then deactivates it like DisableDelay(delay).
    qv::Sequence FreezeInput(float delay);

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<UiElement>& c);

  private:
    qv::Vec3 Offset() const;
    qv::RectTransform& Rect() const;
};
