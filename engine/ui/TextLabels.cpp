/*
 * Ties level-data keys to the members of three text components that share no text base class, so
 * each lists its own text, color and fontSize; renaming a key here breaks level data using it.
 */
#include "engine/ui/TextLabels.h"

namespace qv {

void InputField::Describe(ClassInfo<InputField>& c) {
    c.Field("text", &InputField::text);
    c.Field("color", &InputField::color);
    c.Field("fontSize", &InputField::fontSize);
    c.Field("caret", &InputField::caret);
}

void TextMesh::Describe(ClassInfo<TextMesh>& c) {
    c.Field("text", &TextMesh::text);
    c.Field("color", &TextMesh::color);
    c.Field("fontSize", &TextMesh::fontSize);
    c.Field("characterSize", &TextMesh::characterSize);
}

void GUIText::Describe(ClassInfo<GUIText>& c) {
    c.Field("text", &GUIText::text);
    c.Field("color", &GUIText::color);
    c.Field("fontSize", &GUIText::fontSize);
}

}  // namespace qv
