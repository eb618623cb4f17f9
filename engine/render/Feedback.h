#pragma once
/// Effects that only show: a camera shake, a screen flash, puffs of dust, glows of light and jolts
/// of single objects. The
/// game asks for them as things happen; they live outside the scene and are drawn from the clock
/// into each gathered frame, so they never write anything the game reads: a run plays the same,
/// object for object and frame for frame, with them on or off.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/render/FrameDescription.h"
#include "engine/ui/Graphics.h"

namespace qv {

struct FrameDescription;
class SceneObject;

class Feedback final : public Subsystem {
  public:
    /// The process's effects (made on first use; a fresh engine starts with none).
    static Feedback& Get() { return Engine::Get().GetSubsystem<Feedback>(); }

    /// Off: requests are dropped and nothing is drawn (the setting, and tests).
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    /// Shakes the view by up to `strength` units, dying away over `seconds`.
    void Shake(float strength, float seconds);
    /// Covers the screen with `color` (its alpha at the start), fading over `seconds`.
    void Flash(Color color, float seconds);
    /// `count` small puffs rising and spreading from `at`, gone after `seconds`.
    void Puff(Vec3 at, Color color, int count, float seconds);
    /// A point light at `at` that fades out over `seconds`.
    void Glow(Vec3 at, Color color, float intensity, float seconds);

    /// Shakes `object` and everything under it in the picture by up to `strength` units, dying
    /// away over `seconds`; the object itself stays where it is.
    void Jolt(const SceneObject& object, float strength, float seconds);
    /// How far the jolts running at scaled time `now` move the object with instance id `object`.
    Vec3 JoltOf(uint64_t object, double now) const;
    /// Whether any jolt may be running (a gathering skips the per-object lookups when not).
    bool Jolting() const { return jolts_ > 0; }
    /// How a figure's remains go down.
    enum class Fall {
        Flung,   ///< thrown up and over backwards as one body, then lying where it came down
        Plunge,  ///< thrown up and over backwards, then falling on down (nothing under it)
        Heap,    ///< every piece dropping to the figure's feet, tumbling into a pile
    };
    /// Keeps drawing `figure`'s pieces as they stand now after the figure itself is gone, going
    /// down as `how` says and shrinking away by the end of `seconds`.
    void Remains(const SceneObject& figure, Fall how, float seconds);

    /// Adds what is running at scaled time `now` to `frame`: the shake moves the view, the flash
    /// covers the canvas, puffs are small spheres, glows are point lights. Effects asked for in
    /// an earlier scene end with it (bones felled by an exit do not lie in the next level).
    void Decorate(FrameDescription& frame, double now) const;

  private:
    struct Effect {
        enum class Kind { Shake, Flash, Puff, Glow, Jolt, Remains } kind;
        double start = 0;
        float seconds = 0;
        Vec3 at;
        Color color;
        float amount = 0;  ///< shake strength, glow intensity
        int seed = 0;
        uint64_t object = 0;  ///< jolts: the instance id of the object they move
        std::string scene{};  ///< the loaded scene it belongs to; another scene drops it
        Fall fall = Fall::Flung;
        std::vector<MeshInstance> pieces{};  ///< remains: the figure as it was last drawn
    };
    void Add(Effect e);
    void AddRemains(const Effect& e, float age, FrameDescription& frame) const;
    bool enabled_ = true;
    mutable std::vector<Effect> effects_;
    mutable int jolts_ = 0;  ///< jolts among effects_
};

}  // namespace qv
