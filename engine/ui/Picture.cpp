/*
 * Turns a path string into a shared, immutable Picture without opening the image file.
 */
#include "engine/ui/Picture.h"

#include <nlohmann/json.hpp>

namespace qv {

std::shared_ptr<const void> LoadPictureAsset(const nlohmann::json& value, LoadContext& ctx) {
    // The type test comes first because get<std::string>() throws on a non-string.
    if (!value.is_string() || value.get<std::string>().empty()) {
        detail::FailType(ctx, "a picture path", value);
    }
    return MakePicture(value.get<std::string>());
}

PictureRef MakePicture(std::string path) {
    return std::make_shared<const Picture>(Picture{std::move(path)});
}

}  // namespace qv
