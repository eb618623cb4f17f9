/*
 * Gives each kind of surface a fixed set of weights from one switch, with no state. Layer
 * frequency and layer strength are set together, for Earth and Wood alone.
 */
#include "platform/desktop/Surfaces.h"

namespace qv::desktop {

SurfaceLook LookOf(Surface surface) {
    switch (surface) {
        case Surface::Grass:
            return {{0.9f, 0.55f, 0, 0}, {0, 0, 0, 1}};
        case Surface::Earth:
            return {{0.35f, 0.4f, 5.0f, 0}, {0.12f, 0, 0, 1}};
        case Surface::Stone:
            return {{0.45f, 0.25f, 0, 0.55f}, {0, 0, 0.1f, 1}};
        case Surface::Wood:
            return {{0.6f, 0.3f, 14.0f, 0}, {0.12f, 0, 0, 0.15f}};
        case Surface::Metal:
            return {{0.5f, 0.12f, 0, 0}, {0, 0, 0.9f, 0.05f}};
        case Surface::Bone:
            return {{0.7f, 0.18f, 0, 0}, {0, 0, 0.15f, 1}};
        case Surface::Cloth:
            return {{1.5f, 0.25f, 0, 0}, {0, 0, 0, 1}};
        case Surface::Embers:
            return {{0.5f, 0.6f, 0, 0}, {0, 1, 0, 1}};
        // Plain leaves the switch for the return below, which also answers for a value outside the
        // enum.
        case Surface::Plain:
            break;
    }
    return {{0.25f, 0.12f, 0, 0}, {0, 0, 0, 1}};
}

}  // namespace qv::desktop
