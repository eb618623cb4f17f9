/*
 * Turns a non-empty JSON text into a shared, immutable Picture that holds only the path; no image
 * file is opened here.
 */
#include "engine/ui/Picture.h"

#include "engine/JsonDocument.h"

namespace qv {

std::shared_ptr<const void> LoadPictureAsset(const JsonValue& value, LoadContext& ctx) {
    if (!value.IsText() || value.Text().empty()) detail::FailType(ctx, "a picture path", value);
    return MakePicture(std::string(value.Text()));
}

PictureRef MakePicture(std::string path) {
    return std::make_shared<const Picture>(Picture{std::move(path)});
}

}  // namespace qv
