#include "platform/DataFolder.h"

#include <cstdlib>

namespace qv {
namespace {
std::filesystem::path& Chosen() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

std::filesystem::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "quorvel";
    }
    // A relative HOME would put the player's store wherever the game was started from.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share" / "quorvel";
    }
    return {};
}

std::filesystem::path PersistentDataFolder() {
    // Until a folder is chosen, the environment is read again on each call.
    return Chosen().empty() ? DefaultDataFolder() : Chosen();
}

void SetPersistentDataFolder(std::filesystem::path folder) {
    Chosen() = std::move(folder);
}

}  // namespace qv
