/*
 * Rotation maths for Quat. Euler composes three AngleAxis turns and EulerAngles undoes that exact
 * order, so the two must change together. Angle and Slerp expect unit quaternions and treat q and
 * -q as the same rotation.
 */
#include "engine/Math.h"

#include <algorithm>

#include "utils/FloatMath.h"

namespace qv {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 n = axis.Normalized();
    const float half = degrees * kDegToRad * 0.5f;
    const float s = g::utils::Sin(half);
    return {n.x * s, n.y * s, n.z * s, g::utils::Cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ex = g::utils::Asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        ey = g::utils::Atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = g::utils::Atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // With x near 90 or -90 degrees the y and z turns share one axis and cannot be told apart,
        // so z is set to 0 and y takes the whole turn.
        ey = g::utils::Atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float rad) {
        // -30 becomes 330. A tiny negative angle can round to 360 in the addition, which the
        // second loop brings back to 0.
        float d = rad * kRadToDeg;
        while (d < 0) d += 360.0f;
        while (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

float Angle(Quat a, Quat b) {
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * g::utils::Acos(std::min(d, 1.0f)) * kRadToDeg;
}

Quat Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        // Negating b keeps its rotation but makes the blend take the shorter arc.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Sin(theta) nears 0 here and would be the divisor below, so a straight blend, normalised
    // again, stands in.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = g::utils::Acos(d);
    const float s = g::utils::Sin(theta);
    const float wa = g::utils::Sin((1 - t) * theta) / s, wb = g::utils::Sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace qv
