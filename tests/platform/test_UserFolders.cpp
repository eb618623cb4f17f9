// Where the game's files go by the XDG rules: the data, log and screenshot folders from the
// environment and user-dirs.dirs, with relative paths ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/DataFolder.h"
#include "platform/UserFolders.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME",
                                  "XDG_PICTURES_DIR"};

class UserFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "home" / ".config");
        for (const char* name : kVariables) {
            if (const char* v = std::getenv(name)) saved_[name] = v;
        }
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            const auto it = saved_.find(name);
            it == saved_.end() ? ::unsetenv(name) : ::setenv(name, it->second.c_str(), 1);
        }
    }
    /// Only the variables given are set; HOME is the test's home folder unless given.
    void Environment(std::map<std::string, std::string> set) {
        for (const char* name : kVariables) ::unsetenv(name);
        if (!set.count("HOME")) set["HOME"] = Home().string();
        for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::path Home() const { return root_ / "home"; }
    void UserDirs(const fs::path& config, const std::string& text) {
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << text;
    }

    TempFolder folder_;
    fs::path root_ = folder_.Path();
    std::map<std::string, std::string> saved_;
};

TEST_F(UserFolders, BaseFoldersFollowTheXdgVariablesAndIgnoreRelativeOnes) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string data, state;  // "HOME/..." is below the test's home
    };
    const Case cases[] = {
        {{}, "HOME/.local/share/quorvel", "HOME/.local/state/quorvel"},
        {{{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}}, "/d/quorvel", "/s/quorvel"},
        {{{"XDG_DATA_HOME", "d"}, {"XDG_STATE_HOME", "s/"}},
         "HOME/.local/share/quorvel",
         "HOME/.local/state/quorvel"},
        {{{"HOME", "home"}}, "", ""},
        {{{"HOME", ""}}, "", ""},
        {{{"HOME", "home"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}}, "/d/quorvel", "/s/quorvel"},
        // A data folder of its own and no state folder to go with it: the logs stay with the data.
        {{{"HOME", "home"}, {"XDG_DATA_HOME", "/d"}}, "/d/quorvel", "/d/quorvel"},
    };
    for (const Case& c : cases) {
        Environment(c.env);
        const auto expand = [&](const std::string& p) {
            return p.rfind("HOME/", 0) == 0 ? Home() / p.substr(5) : fs::path(p);
        };
        SCOPED_TRACE(c.data + " " + c.state);
        EXPECT_EQ(DefaultDataFolder(), expand(c.data));
        EXPECT_EQ(LogFolderFor(DefaultDataFolder()), expand(c.state));
    }
    // A data folder chosen on the command line keeps its own logs; no data folder, no logs.
    Environment({});
    EXPECT_EQ(LogFolderFor("/elsewhere/data"), fs::path("/elsewhere/data"));
    EXPECT_EQ(LogFolderFor(""), fs::path());
}

TEST_F(UserFolders, ScreenshotsGoToThePicturesFolderOfUserDirsElseTheDataFolder) {
    struct Case {
        std::string userDirs;  // the file's text; empty: no file
        std::map<std::string, std::string> env;
        std::string shots;  // "HOME/..." below the home folder; "DATA": the data folder
    };
    const std::string config = (Home() / ".config").string();
    const Case cases[] = {
        {"", {}, "DATA"},
        {"# written by "
         "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
         {},
         "HOME/Pictures/Quorvel"},
        {"XDG_PICTURES_DIR=\"/srv/pics\"\n", {}, "/srv/pics/Quorvel"},
        {"  XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", {}, "HOME/B/Quorvel"},
        // The home folder itself is how xdg-user-dirs says "none".
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", {}, "DATA"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", {}, "DATA"},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", {}, "DATA"},
        {"", {{"XDG_PICTURES_DIR", "/env/pics"}}, "/env/pics/Quorvel"},
        {"XDG_PICTURES_DIR=\"/file/pics\"\n", {{"XDG_PICTURES_DIR", "/env/pics"}}, "/file/pics/Quorvel"},
        // A relative XDG_CONFIG_HOME is ignored: ~/.config is read instead.
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", {{"XDG_CONFIG_HOME", ".config"}}, "HOME/Pictures/Quorvel"},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", {{"HOME", "home"}}, "DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs + " / " + c.shots);
        fs::remove(Home() / ".config" / "user-dirs.dirs");
        if (!c.userDirs.empty()) UserDirs(config, c.userDirs);
        Environment(c.env);
        fs::path expected = c.shots == "DATA" ? fs::path("/data") : fs::path(c.shots);
        if (c.shots.rfind("HOME/", 0) == 0) expected = Home() / c.shots.substr(5);
        EXPECT_EQ(ScreenshotFolderFor("/data"), expected);
    }
    // XDG_CONFIG_HOME, when absolute, is where user-dirs.dirs is read.
    UserDirs(root_ / "config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    Environment({{"XDG_CONFIG_HOME", (root_ / "config").string()}});
    EXPECT_EQ(ScreenshotFolderFor("/data"), Home() / "Bilder" / "Quorvel");
}

}  // namespace
}  // namespace qv::test
