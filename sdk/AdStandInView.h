#pragma once
/// The scene objects of the advertising stand-in (see DesktopAdsSdk.h): its canvas, the banner
/// strip and the full-screen panel, and the clicks on them. Internal to the stand-in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "sdk/DesktopAdsSdk.h"

namespace qv::standin {

/// One advert of the stand-in, stepped once a frame by the hub.
class Ticking {
  public:
    virtual ~Ticking() = default;
    virtual void Tick(double now) = 0;
};

/// A press and a release on the same object, seen from the pointer event system's state.
class ClickWatch {
  public:
    /// True in the frame a click on `target` (its own handler) ends.
    bool Clicked(SceneObject* target);

  private:
    bool armed_ = false;
};

/// What the stand-in's adverts share: the options, the canvas, and the adverts to step.
struct Hub : std::enable_shared_from_this<Hub> {
    explicit Hub(const DesktopAdsOptions& o) : options(o) {}
    /// The stand-in's canvas, made (again, after an engine reset) when missing.
    SceneObject& Canvas();
    /// Steps every advert alive now; one destroyed by an earlier one's event is skipped.
    void Tick();

    DesktopAdsOptions options;
    Ref<SceneObject> canvas;
    std::vector<Ticking*> live;
};

/// The labelled strip at the bottom-left.
SceneObject* MakeBanner(Hub& hub);

/// A full-screen advert: the panel, its close button, and the paused run under it.
class Panel {
  public:
    enum class Click { None, Close, Body };
    void Open(Hub& hub, const std::string& label, double now);
    /// Removes the panel and gives the run its time back. Harmless when closed.
    void Close();
    bool IsOpen() const { return static_cast<bool>(root_); }
    /// This frame's click on the panel, or Close when it has been up `closeAfter` seconds (> 0).
    Click Poll(double now, double closeAfter);

  private:
    Ref<SceneObject> root_;
    Ref<SceneObject> close_;
    ClickWatch closeWatch_;
    ClickWatch bodyWatch_;
    double openedAt_ = 0;
    double savedTimeScale_ = 1;
};

}  // namespace qv::standin
