#include "engine/ui/Graphics.h"

namespace qv {

// Graphic's fields are listed per drawn class, so the level data names them on each.

void Image::Describe(ClassInfo<Image>& c) {
    c.Field("sprite", &Image::sprite);
    c.Field("color", static_cast<Color Image::*>(&Image::color));
    c.Field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget));
}

void Text::Describe(ClassInfo<Text>& c) {
    c.Field("text", &Text::text);
    c.Field("color", static_cast<Color Text::*>(&Text::color));
    c.Field("fontSize", &Text::fontSize);
    c.Field("alignment", &Text::alignment);
    c.Field("font", &Text::font);
    c.Field("raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget));
}

void Outline::Describe(ClassInfo<Outline>& c) {
    c.Field("effectColor", &Outline::effectColor);
    c.Field("effectDistance", &Outline::effectDistance);
}

}  // namespace qv
