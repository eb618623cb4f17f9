#pragma once
/// CapScreen: saves a screenshot as a PNG file when the C key goes down. A press counts when no
/// capture is under way and more than 0.2 s of real time have passed since the last press that
/// counted (or since this behaviour started). The picture is the complete frame, read at the end
/// of the frame, and goes to `Quorvel` in the user's pictures folder (the persistent data folder
/// when there is none; platform/UserFolders.h) as
/// "screencapture_yyyy-MM-dd HH-mm-ss-ffff.png" (local time, ten-thousandths of a second).
/// A capture that cannot be saved logs one line and leaves the key working.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/ui/Graphics.h"

class CapScreen : public qv::Behaviour {
  public:
    /// Real seconds after a counted press during which another press is ignored.
    static constexpr double kDebounce = 0.2;

    bool isCapturing = false;  ///< a capture is under way
    float lastPressTime = 0;   ///< real time since start of the last counted press
    bool hudVisible = true;    ///< no operation reads it
    bool shouldFocus = false;  ///< no operation uses it
    qv::Ref<qv::Image> flash;  ///< a full-screen picture that flashes once a shot is saved; may be absent
    /// The screenshot key of the process: the first one started keeps its object across level
    /// loads, so C works in every scene; a later copy (the opening scene loaded again) removes its own.
    inline static qv::Ref<CapScreen> Instance;

    /// "screencapture_" + the local date and time + ".png".
    static std::string FileName();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<CapScreen>& c);

  private:
    qv::Sequence CaptureSequence();
    /// The flash fades from 0.7 to 0 in 0.3 s of real time.
    qv::Sequence FlashSequence();
    /// Reads, encodes and writes the picture; throws qv::Error with the cause.
    static void SaveShot();
    qv::SequenceHandle capture_;
};
