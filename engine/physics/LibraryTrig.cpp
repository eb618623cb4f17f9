// Box2D turns its bodies' angles into rotations with the C library's sinf, cosf, sincosf and
// atan2f, and those round differently on each C library (and in glibc by processor), so a body
// would rotate by other bits in the browser than on the desktop, and the runs would part from
// there. The program defines them itself, with the game's own functions: a program's definition
// takes the place of the C library's, for the shared Box2D of the desktop as for the one built
// into the page, and for every other library in the process, which all get correctly rounded
// values. This file includes no C header that declares them.
#include "utils/FloatMath.h"

extern "C" {

float sinf(float x) {
    return g::utils::Sin(x);
}

float cosf(float x) {
    return g::utils::Cos(x);
}

void sincosf(float x, float* s, float* c) {
    *s = g::utils::Sin(x);
    *c = g::utils::Cos(x);
}

float atan2f(float y, float x) {
    return g::utils::Atan2(y, x);
}

}  // extern "C"
