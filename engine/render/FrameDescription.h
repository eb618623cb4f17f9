#pragma once
/// What one presented picture shows, as plain values: the render subsystem fills it from the
/// scene at Stage::Render and a render backend draws it. Nothing here points into the scene, so a
/// backend (the desktop's GL renderer) never sees scene objects and tests read it without a GPU.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/DebugDraw.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace qv {

/// Column-major 4x4 matrix (element [column * 4 + row]), as GL reads it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale);
    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
};

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

/// What a surface is made of: the renderer draws its pattern from world position and normal
/// (no texture files). Embers glow and flicker; plain is the colour alone.
enum class Surface { Plain, Grass, Earth, Stone, Wood, Metal, Bone, Cloth, Embers };

/// The distant scenery painted behind the level, in layers that scroll slower than it.
enum class Backdrop { None, Hills, Forest, Castle };

struct MeshInstance {
    PrimitiveShape shape = PrimitiveShape::Box;
    std::string mesh;  ///< resource path when shape is Mesh
    Mat4 world;        ///< unit primitive (1 unit across, centred) to world space
    Color color;       ///< sRGB, alpha 1 is opaque
    Color emission{0, 0, 0, 0};
    std::string texture;  ///< picture path under the resources folder; empty for none
    Surface surface = Surface::Plain;
    bool castShadow = false;
    std::string object;  ///< the scene object's name, for tests and tools
};

struct CameraView {
    Vec3 position{0, 1, -10};
    Vec3 listener{0, 1, -10};  ///< where the scene is heard from: the camera's place, before the window's
                               ///< framing and any shake
    Quat rotation;             ///< looks along its local +z, up is its local +y
    float fieldOfView = 40;    ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 200;
    Color clearColor = Color::FromBytes(120, 160, 210);
    bool skyGradient = false;
    Color skyTop = Color::FromBytes(90, 140, 210);
    Color skyBottom = Color::FromBytes(200, 220, 235);
    Backdrop backdrop = Backdrop::None;
    Color backdropColor = Color::FromBytes(70, 100, 90);  ///< sRGB, the nearest layer's
    float clouds = 0.5f;                                  ///< 0 to 1
    float fog = 0.012f;                                   ///< density per world unit
    float time = 0;                                       ///< seconds of scaled time, for drifts
};

enum class LightKind { Directional, Point };

struct LightDesc {
    LightKind kind = LightKind::Directional;
    Vec3 position;   ///< point lights
    Vec3 direction;  ///< directional: the way the light travels (unit)
    Color color;
    float intensity = 1;
    float range = 10;                      ///< point lights: where the light has faded out
    Color ambient{0.35f, 0.35f, 0.4f, 1};  ///< directional lights add it once
};

/// How a button looks now, for the renderer to show: the pointer's or the keys' focus over it,
/// a press held on it, or its interactive flag cleared. `None` for everything that is no button.
enum class ButtonLook { None, Normal, Hover, Pressed, Focused, Disabled };

/// One drawn part of the interface canvas, in screen pixels with the origin bottom-left.
struct CanvasItem {
    enum class Kind { Image, Text } kind = Kind::Image;
    ScreenRect rect;
    Color color;          ///< alpha already multiplied by the canvas groups above
    std::string picture;  ///< images: picture path, empty for a plain rectangle
    std::string text;     ///< texts: the UTF-8 text
    float fontPixels = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;
    bool outline = false;
    Color outlineColor;
    Vec2 outlineOffset;  ///< pixels
    bool raycastTarget = false;
    std::string object;
    bool caret = false;                  ///< texts of an input field being edited: a caret after the text
    ButtonLook look = ButtonLook::None;  ///< images of a button's own object
};

/// A text label placed in the 3D scene: the backend projects its anchor through the camera.
struct WorldText {
    Vec3 position;
    std::string text;
    Color color;
    float worldHeight = 0.5f;  ///< height of a line in world units
    std::string object;
};

struct FrameDescription {
    uint64_t frame = 0;
    Vec2 screen{1280, 720};  ///< drawable pixels
    CameraView camera;
    std::vector<LightDesc> lights;
    std::vector<MeshInstance> meshes;
    std::vector<WorldText> worldTexts;
    /// Back to front: canvases by sorting order, each in pre-order (so the last raycast target
    /// containing a point is the one the pointer hits).
    std::vector<CanvasItem> canvas;
    std::vector<DebugLine> lines;
    /// Black laid over the whole picture, 0 to 1: a new scene fades in from it.
    float fade = 0;
};

}  // namespace qv
