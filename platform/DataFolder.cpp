#include "platform/DataFolder.h"

#include "platform/UserFolders.h"

namespace qv {
namespace {
std::filesystem::path& Chosen() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

std::filesystem::path DefaultDataFolder() {
    const std::filesystem::path base = XdgBaseFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base / "quorvel";
}

std::filesystem::path PersistentDataFolder() {
    return Chosen().empty() ? DefaultDataFolder() : Chosen();
}

void SetPersistentDataFolder(std::filesystem::path folder) {
    Chosen() = std::move(folder);
}

}  // namespace qv
