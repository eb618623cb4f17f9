/*
 * Answers where a run would keep its files without opening anything; the log and screenshot
 * folders are both derived from the data folder.
 */
#include "app/Paths.h"

#include "platform/DataFolder.h"
#include "platform/UserFolders.h"

namespace qv {

int PrintPaths(const std::string& dataDir, std::ostream& out) {
    namespace fs = std::filesystem;
    // A relative folder is shown in full, resolved against the current directory.
    const fs::path data = dataDir.empty() ? DefaultDataFolder() : fs::absolute(fs::path(dataDir));
    const auto shown = [](const fs::path& folder) {
        return folder.empty() ? std::string("none (HOME is not set or not an absolute path)")
                              : folder.string();
    };
    out << "data: " << shown(data) << "\n";
    out << "log: " << shown(LogFolderFor(data)) << "\n";
    out << "screenshots: " << shown(ScreenshotFolderFor(data)) << "\n";
    return 0;
}

}  // namespace qv
