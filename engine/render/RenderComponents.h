#pragma once
/// The drawn look of the 3D scene, in level data: "MeshRenderer" (a primitive shape or a mesh
/// resource with a material), "Camera" (the view, its sky, and a side-on follow of a target found
/// by name) and "Light" (directional with ambient, or point). Logical components only: the render
/// subsystem reads them into the frame description, and the desktop's renderer draws that.
#include <string>
#include <utility>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/Math.h"
#include "engine/render/FrameDescription.h"

namespace qv {

template <>
struct EnumNames<PrimitiveShape> {
    static constexpr std::pair<const char*, PrimitiveShape> values[] = {
        {"box", PrimitiveShape::Box},         {"sphere", PrimitiveShape::Sphere},
        {"capsule", PrimitiveShape::Capsule}, {"cylinder", PrimitiveShape::Cylinder},
        {"plane", PrimitiveShape::Plane},     {"mesh", PrimitiveShape::Mesh},
    };
};

template <>
struct EnumNames<Surface> {
    static constexpr std::pair<const char*, Surface> values[] = {
        {"plain", Surface::Plain}, {"grass", Surface::Grass}, {"earth", Surface::Earth},
        {"stone", Surface::Stone}, {"wood", Surface::Wood},   {"metal", Surface::Metal},
        {"bone", Surface::Bone},   {"cloth", Surface::Cloth}, {"embers", Surface::Embers},
    };
};

template <>
struct EnumNames<Backdrop> {
    static constexpr std::pair<const char*, Backdrop> values[] = {
        {"none", Backdrop::None},
        {"hills", Backdrop::Hills},
        {"forest", Backdrop::Forest},
        {"castle", Backdrop::Castle},
    };
};

template <>
struct EnumNames<LightKind> {
    static constexpr std::pair<const char*, LightKind> values[] = {
        {"directional", LightKind::Directional},
        {"point", LightKind::Point},
    };
};

struct Material {
    Color color{0.8f, 0.8f, 0.8f, 1};
    Color emission{0, 0, 0, 0};  ///< added after lighting, so it shines in the dark
    std::string texture;         ///< picture path under the resources folder, multiplied by color
    Surface surface = Surface::Plain;
};

template <>
struct StructFields<Material> {
    static void Describe(StructInfo<Material>& s) {
        s.Field("color", &Material::color);
        s.Field("emission", &Material::emission);
        s.Field("texture", &Material::texture);
        s.Field("surface", &Material::surface);
    }
};

/// Draws one primitive of `size` (world units before the object's scale) centred at `center`
/// in the object's space. A plane is `size.x` by `size.z`, facing up.
class MeshRenderer : public Component {
  public:
    PrimitiveShape shape = PrimitiveShape::Box;
    std::string mesh;  ///< resource path, for shape "mesh"
    Vec3 size = Vec3::One();
    Vec3 center;
    Material material;
    bool castShadow = false;  ///< a blob shadow on the floor below

    void Awake() override;
    static void Describe(ClassInfo<MeshRenderer>& c);
};

/// The scene's view. The first active, enabled camera in scene order draws. With `follow` set it
/// keeps the object of that name (found again each frame, so a respawned knight is followed)
/// at `offset` from itself, easing towards it by `smoothing` per second (0 snaps). Its picture
/// fits the window's shape around the followed object (CameraFraming.h); the object does not.
class Camera : public Behaviour {
  public:
    float fieldOfView = 40;
    float nearClip = 0.3f;
    float farClip = 200;
    Color clearColor = Color::FromBytes(120, 160, 210);
    bool skyGradient = false;
    Color skyTop = Color::FromBytes(90, 140, 210);
    Color skyBottom = Color::FromBytes(200, 220, 235);
    Backdrop backdrop = Backdrop::None;
    Color backdropColor = Color::FromBytes(70, 100, 90);
    float clouds = 0.5f;
    float fog = 0.012f;
    std::string follow;
    Vec3 offset{0, 1.5f, -10};
    float smoothing = 5;

    void Awake() override;
    void LateUpdate() override;
    /// The view as drawn on a screen of `screen` pixels.
    CameraView View(Vec2 screen) const;

    static void Describe(ClassInfo<Camera>& c);

  private:
    bool placed_ = false;
};

/// A directional light shines along the object's forward (+z) axis; a point light from the
/// object's position out to `range`.
class Light : public Component {
  public:
    LightKind kind = LightKind::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    Color ambient{0.35f, 0.35f, 0.4f, 1};

    void Awake() override;
    LightDesc Desc() const;
    static void Describe(ClassInfo<Light>& c);
};

}  // namespace qv
