/*
 * Works out where logs and screenshots go from environment variables and the user-dirs.dirs file.
 * The log and pictures lookups share one base-folder rule, and an empty path means "no such
 * folder" throughout. LogFolderFor and ScreenshotFolderFor turn that empty result into the data
 * folder. The paths are only computed here: no folder is created or checked for existence.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/DataFolder.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

fs::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return fs::path(value);
}

/// The value of `XDG_PICTURES_DIR=...` in user-dirs.dirs: a shell-quoted "$HOME/Path" or
/// "/Path" (user-dirs.dirs(5)); empty when the file has no such line.
std::string PicturesLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line, value;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
    }
    return value;  // the last line wins, as when the shell reads the file
}

/// Without "." or ".." parts and without a trailing slash, so equal folders compare equal.
fs::path Tidy(const fs::path& p) {
    fs::path tidy = p.lexically_normal();
    // "/a/b/" has an empty last part, so its parent "/a/b" is taken; "/" has no relative part and
    // stays.
    if (!tidy.has_filename() && tidy.has_relative_path()) tidy = tidy.parent_path();
    return tidy;
}
}  // namespace

fs::path XdgBaseFolder(const char* variable, const char* underHome) {
    if (fs::path set = AbsoluteVariable(variable); !set.empty()) return set;
    const fs::path home = AbsoluteVariable("HOME");
    return home.empty() ? fs::path() : home / underHome;
}

fs::path LogFolderFor(const fs::path& dataFolder) {
    if (dataFolder.empty() || dataFolder != DefaultDataFolder()) return dataFolder;
    const fs::path state = XdgBaseFolder("XDG_STATE_HOME", ".local/state");
    return state.empty() ? dataFolder : state / "quorvel";
}

fs::path PicturesFolder() {
    const fs::path home = AbsoluteVariable("HOME");
    std::string value;
    if (const fs::path config = XdgBaseFolder("XDG_CONFIG_HOME", ".config"); !config.empty())
        value = PicturesLine(config / "user-dirs.dirs");
    // The environment is asked only when the file gives nothing; a relative path in the file ends
    // in the empty return below.
    if (value.empty()) {
        const char* set = std::getenv("XDG_PICTURES_DIR");
        value = set ? set : "";
    }
    fs::path folder;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
        if (home.empty()) return {};
        // "$HOME/Art" is cut after 6 characters to "Art", since appending "/Art" would replace
        // home. A bare "$HOME" has only 5, so nothing is appended.
        folder = home / value.substr(value.size() > 6 ? 6 : value.size());
    } else if (!value.empty() && value[0] == '/') {
        folder = value;
    } else {
        return {};
    }
    folder = Tidy(folder);
    // Both sides are tidied, so "$HOME/" still matches a HOME without the slash.
    if (!home.empty() && folder == Tidy(home)) return {};
    return folder;
}

fs::path ScreenshotFolderFor(const fs::path& dataFolder) {
    const fs::path pictures = PicturesFolder();
    return pictures.empty() ? dataFolder : pictures / "Quorvel";
}

}  // namespace qv
