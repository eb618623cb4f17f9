#include <SDL.h>

#include <cstdlib>

#include "platform/desktop/DesktopFrontEnd.h"

namespace qv::desktop {

void QuorvelShowErrorBox(const char* line) {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("QUORVEL_NO_MESSAGE_BOX")) return;
    // Without a display server SDL would only probe for one; the line is on standard error.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return;
    // Needs no SDL_Init, and fails (silently here) when no box can be shown.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvel", line, nullptr);
}

}  // namespace qv::desktop
