#pragma once
/// Button2D: an animated button of an interface screen, made of an image, a label or both. It
/// slides in and out with its screen (0.25 s of real time), shows a normal or a pressed look
/// (picture, alpha, glow, a larger scale), eases towards a pushed position while pushed, and
/// eases its scale towards the one of its look every frame. The press operations are bound to
/// the button's pointer events with the scene.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"

class Button2D : public qv::Behaviour {
  public:
    static constexpr float kSlideDistance = 200;  ///< canvas units, show and hide
    static constexpr float kPushDistance = 100;   ///< canvas units, push
    static constexpr float kSlideSpeed = 4;       ///< slides take 1 / kSlideSpeed real seconds
    static constexpr float kMoveEasing = 0.1f;    ///< share of the remaining way per frame
    static constexpr float kScaleEasing = 0.2f;

    qv::PictureRef normalSpr;
    float normalAlpha = 0.6f;
    qv::PictureRef pressedSpr;
    float pressedAlpha = 1;
    qv::Ref<qv::Image> uiImage;         ///< may be absent
    qv::Ref<qv::Text> uiText;           ///< may be absent
    qv::Ref<qv::Outline> uiTextGlow;    ///< glow of the pressed look; may be absent
    qv::Ref<qv::RectTransform> uiRect;  ///< the rectangle that moves and scales
    bool disableSwitchColors = false;   ///< set with the scene; no operation reads it
    qv::Ref<qv::RectTransform> vector;  ///< direction marker; needed by show, hide and push
    float scaleFactor = 1.2f;           ///< pressed scale relative to startScale
    bool locked = false;                ///< held in the pressed look
    qv::Vec3 targetPos;                 ///< where the rectangle goes
    float startTimeHide = 0;            ///< real time the current slide began
    qv::Vec3 startScale;                ///< the rectangle's scale when started
    bool action = false;                ///< a show or hide slide is in progress
    bool push = false;                  ///< last argument of Push; nothing reads it
    /// Class-wide: Push(true) moves buttons only while set; any Hide clears it.
    inline static bool playLocked = false;
    qv::Color oldColor;  ///< no operation touches it
    qv::Vec3 maxScale;   ///< the scale the rectangle eases towards
    /// Class-wide colour stored by SetMainColor; nothing reads it.
    inline static qv::Color mainColor;
    bool isInit = false;     ///< rectangle and resting place resolved
    qv::Vec3 currentPos;     ///< where the current slide starts
    qv::Vec3 startPosition;  ///< resting place: uiRect's anchored position

    /// Slides in from 200 units along the marker's direction (from the origin) to rest.
    void Show();
    /// Slides out 200 units from rest towards the marker, releases the lock (also the
    /// class-wide play lock) and returns to the normal look.
    void Hide();
    /// false: the normal look. true: the pressed look, only while `locked`.
    void SetState(bool pressed);
    /// Holds (true) or releases (false) the pressed look.
    void Locked(bool state);
    /// Sets the class-wide `playLocked`.
    void PlayLocked(bool state);
    /// true: eases 100 units towards the marker, only while `playLocked`; false: back to rest.
    /// Does nothing during a slide.
    void Push(bool state);
    /// Push without the play-lock condition (and without recording `push`).
    void PushNow(bool state);
    static void SetMainColor(qv::Color c);

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<Button2D>& c);

  private:
    /// Finds the moving rectangle (the label's wins over the image's) and its resting place.
    void Resolve();
    /// The marker's direction; `from` is subtracted first (zero when the difference is zero).
    qv::Vec3 Direction(qv::Vec3 from) const;
    void PushTo(bool state);
};
