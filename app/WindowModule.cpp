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
extern "C" __attribute__((weak)) void QuorvelShowErrorBox(const char* line);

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

/// The loaded module; throws qv::Error naming why it cannot be loaded.
void* LoadModule() {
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
        if (dlsym(module, "QuorvelMakeDesktopFrontEnd")) return module;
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

void* Module() {
    static void* const module = LoadModule();
    return module;
}

}  // namespace

std::unique_ptr<desktop::DesktopFrontEnd> MakeWindowFrontEnd(const desktop::DesktopOptions& options) {
    Make make = QuorvelMakeDesktopFrontEnd;
    if (!make) make = reinterpret_cast<Make>(dlsym(Module(), "QuorvelMakeDesktopFrontEnd"));
    return std::unique_ptr<desktop::DesktopFrontEnd>(make(&options));
}

void ShowWindowErrorBox(const std::string& line) noexcept {
    using Show = void (*)(const char*);
    Show show = QuorvelShowErrorBox;
    try {
        if (!show) show = reinterpret_cast<Show>(dlsym(Module(), "QuorvelShowErrorBox"));
    } catch (const std::exception&) {
        return;  // the module is what failed to start; its error line says so
    }
    if (show) show(line.c_str());
}

}  // namespace qv
