#pragma once
/// The render seam. At Stage::Render the render subsystem gathers a FrameDescription from the
/// active scene (camera, lights, meshes, 3D texts, the canvas draw list and debug lines) and
/// hands it to its RenderBackend. The null backend (headless runs) wants no frames, so headless
/// runs skip the gathering; the desktop plugs in its GL renderer. Tests call Gather() directly.
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/render/FrameDescription.h"

namespace qv {

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    /// False: the subsystem does not gather at all (nothing would look at it).
    virtual bool WantsFrames() const { return true; }
    /// Called on the frame loop with this frame's description; it must not touch the scene.
    virtual void Submit(const FrameDescription& frame) = 0;
};

class NullRenderBackend final : public RenderBackend {
  public:
    bool WantsFrames() const override { return false; }
    void Submit(const FrameDescription&) override {}
};

/// Made on first use by Engine::GetSubsystem<RenderSystem>() (a MeshRenderer, Camera, Light or
/// canvas makes sure it exists; a front end asks for it to plug in its backend).
class RenderSystem final : public Subsystem {
  public:
    RenderSystem() : backend_(std::make_unique<NullRenderBackend>()) {}
    std::vector<Stage> Stages() const override { return {Stage::Render}; }
    void OnStage(Stage stage) override;

    /// Replaces the output (nullptr: the null backend).
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *backend_; }

    /// Whether this frame's end is followed by a presented picture. A desktop that runs several
    /// fixed steps per picture clears it for all but the last, so only that one gathers.
    void SetPresentFollows(bool follows) { presentFollows_ = follows; }
    bool PresentFollows() const { return presentFollows_; }

    /// The description of the scene as it is now, for a screen of `screen` drawable pixels.
    static FrameDescription Gather(Vec2 screen);
    /// The drawable size in pixels (the front end sets it with the event system's screen size).
    Vec2 Screen() const;

    /// Frames a new scene takes to fade in from black (the first scene shows at once).
    static constexpr int kFadeFrames = 18;

  private:
    std::unique_ptr<RenderBackend> backend_;
    bool presentFollows_ = true;
    bool sceneSeen_ = false;
    std::string scene_;
    uint64_t fadeFrom_ = 0;  ///< the frame the scene changed in; 0: no fade
};

/// The pieces of `figure` and of its active descendants as a picture taken now would draw them
/// (their drawn-only part motion included).
std::vector<MeshInstance> DrawnPieces(const SceneObject& figure);

/// Registers "MeshRenderer", "Camera", "Light" and "PartMotion"; a second call on the same registry does
/// nothing.
void RegisterRenderClasses(ClassRegistry& registry);

}  // namespace qv
