#pragma once
/// The visible wiring of a pressure plate, beside its `Floorplate`: a row of studs along the ground
/// from the plate to the objects the plate drives (its down and up targets, and through a relay
/// the relay's targets), with a larger stud before each of them; dim at rest, lit while the plate
/// is pressed with a glow running out towards them. The press also jolts each driven object in
/// the picture, so a trap that shuts at once is seen to answer the plate. It reads the wiring and
/// the plate's state each picture and only draws; like every drawn-only effect, not at all with
/// the effects off (`qv::Feedback`).
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/render/Decoration.h"
#include "engine/ui/Graphics.h"

class PlateLink : public qv::Decoration {
  public:
    qv::Color rest{0.42f, 0.33f, 0.17f, 1};  ///< the studs at rest
    qv::Color lit{1, 0.7f, 0.22f, 1};        ///< the studs while the plate is pressed
    float spacing = 0.5f;                    ///< between studs, world units
    float lane = -0.8f;                      ///< the row's z from the plate's (towards the camera)

    void Start() override;
    void Update() override;
    void Decorate(qv::FrameDescription& frame) const override;

    /// The objects the plate drives, in wiring order, each once; relays are passed through.
    std::vector<const qv::SceneObject*> Driven() const;

    static void Describe(qv::ClassInfo<PlateLink>& c);

  private:
    float ground_ = 0;  // the height of the plate's place at rest
    bool wasPressed_ = false;
};
