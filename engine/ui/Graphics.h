#pragma once
/// Drawn parts of the interface canvas: "Image" (a picture tinted by a colour), "Text" (a screen
/// text label) and "Outline" (a glow drawn around the text or image of its object). Image and
/// Text are the pointer's raycast targets when `raycastTarget` is set.
#include <string>
#include <utility>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Picture.h"

namespace qv {

/// Something the pointer can hit: its rectangle is the one of its object.
class Graphic : public Component {
  public:
    Color color;
    bool raycastTarget = true;
};

class Image : public Graphic {
  public:
    PictureRef sprite;  ///< none draws a plain rectangle in `color`

    static void Describe(ClassInfo<Image>& c);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::pair<const char*, TextAnchor> values[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
};

class Text : public Graphic {
  public:
    Text() { color = Color::FromBytes(50, 50, 50); }

    std::string text;
    int fontSize = 14;  ///< canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;  ///< empty: the renderer's default face

    static void Describe(ClassInfo<Text>& c);
};

/// Enabled or disabled through the component's enabled flag ("enabled" in level data).
class Outline : public Component {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};  ///< canvas units

    static void Describe(ClassInfo<Outline>& c);
};

}  // namespace qv
