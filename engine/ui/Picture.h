#pragma once
/// The "Picture" asset kind: an image file named by its path under the assets folder. The
/// logical canvas only carries the path; the desktop renderer loads the pixels.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/SceneObject.h"

namespace qv {

struct Picture {
    std::string path;  ///< as written in the level data, e.g. "ui/button_normal"
};

template <>
struct AssetKind<Picture> {
    static constexpr const char* name = "Picture";
};

using PictureRef = std::shared_ptr<const Picture>;

/// Loader of the "Picture" kind: a non-empty path text; anything else fails with the JSON path.
std::shared_ptr<const void> LoadPictureAsset(const JsonValue& value, LoadContext& ctx);

/// A picture made in code (tests, tools).
PictureRef MakePicture(std::string path);

}  // namespace qv
