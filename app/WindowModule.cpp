#include "app/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AssetPlaces.h"
#include "engine/Error.h"

// Defined when the desktop library is linked into this program; the program itself only finds
// it in the module.
extern "C" __attribute__((weak)) qv::desktop::DesktopFrontEnd* QuorvelMakeDesktopFrontEnd(
    const qv::desktop::DesktopOptions* options);

namespace qv {
namespace {
namespace fs = std::filesystem;
using Make = desktop::DesktopFrontEnd* (*)(const desktop::DesktopOptions*);

constexpr const char* kModule = "quorvel-desktop.so";

/// Beside the program in the build tree; where the install put it (by default
/// <prefix>/lib/quorvel/) when installed.
std::vector<fs::path> Candidates() {
    const fs::path exe = ExecutableDir();
    return {exe / kModule, exe / QUORVEL_MODULE_FROM_BIN / kModule};
}

Make LoadModule() {
    std::string why;
    for (const fs::path& path : Candidates()) {
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        // Never closed: the front end's code must outlive every object it made.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* e = dlerror();
            why = e ? e : path.string() + " cannot be loaded";
            break;
        }
        if (void* entry = dlsym(module, "QuorvelMakeDesktopFrontEnd")) return reinterpret_cast<Make>(entry);
        why = path.string() + " is not the game's window module";
        break;
    }
    if (why.empty()) {
        const std::vector<fs::path> places = Candidates();
        why = std::string(kModule) + " is not installed (looked in " + places[0].parent_path().string() +
              " and " + places[1].parent_path().lexically_normal().string() + ")";
    }
    throw Error("the game window cannot start: " + why);
}

}  // namespace

std::unique_ptr<desktop::DesktopFrontEnd> MakeWindowFrontEnd(const desktop::DesktopOptions& options) {
    Make make = QuorvelMakeDesktopFrontEnd;
    if (!make) {
        static const Make loaded = LoadModule();
        make = loaded;
    }
    return std::unique_ptr<desktop::DesktopFrontEnd>(make(&options));
}

}  // namespace qv
