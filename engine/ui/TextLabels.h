#pragma once
/// Text holders outside the canvas's drawn parts: "InputField" (an editable text on the canvas),
/// "TextMesh" (a text label placed in the 3D scene) and "GUIText" (the legacy screen text label,
/// drawn at its object's position in screen fractions).
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

class InputField : public Component {
  public:
    std::string text;
    Color color{0.08f, 0.09f, 0.14f, 1};  ///< colour of the drawn text
    int fontSize = 30;
    bool caret = true;  ///< draw a caret after the text (the field is up only while it is edited)

    static void Describe(ClassInfo<InputField>& c);
};

class TextMesh : public Component {
  public:
    std::string text;
    Color color;
    int fontSize = 0;         ///< 0: the font's own size
    float characterSize = 1;  ///< world units per font unit

    static void Describe(ClassInfo<TextMesh>& c);
};

class GUIText : public Component {
  public:
    std::string text;
    Color color;
    int fontSize = 0;  ///< 0: the font's own size

    static void Describe(ClassInfo<GUIText>& c);
};

}  // namespace qv
