/*
 * Builds, combines and applies the column-major matrices that place meshes in the world.
 */
#include "engine/render/FrameDescription.h"

namespace qv {

Mat4 Mat4::Trs(Vec3 p, Quat r, Vec3 s) {
    const Vec3 x = r * Vec3{s.x, 0, 0};
    const Vec3 y = r * Vec3{0, s.y, 0};
    const Vec3 z = r * Vec3{0, 0, s.z};
    Mat4 out;
    out.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
    return out;
}

// The right operand acts on a point first, so a parent's matrix goes on the left.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k * 4 + r] * o.m[c * 4 + k];
            out.m[c * 4 + r] = v;
        }
    }
    return out;
}

// Takes w as 1 and does not divide by the resulting w, which suits matrices made by Trs but not a
// perspective projection.
Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace qv
