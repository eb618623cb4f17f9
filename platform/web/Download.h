#pragma once
/// Hands bytes to the browser as a download of the file `name` (the player's downloads folder,
/// or the browser's save dialog): the page's own files live in its storage, which the player
/// never sees.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::web {

void Download(const std::string& name, const std::vector<uint8_t>& bytes, const std::string& type);

}  // namespace qv::web
