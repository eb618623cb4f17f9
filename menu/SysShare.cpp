// Sys: score texts, the share links and the small maths operations. The profile store and the
// store links are in Sys.cpp.
#include <cmath>
#include <numbers>

#include "engine/Error.h"
#include "localisation/GTXTStorageLoc.h"
#include "menu/ScoreText.h"
#include "menu/ShareLinks.h"
#include "menu/Sys.h"
#include "platform/UrlOpener.h"
#include "services/VarnokGlobals.h"
#include "utils/FloatMath.h"

std::string Sys::NormalizeTextScore(const std::string& score) {
    return ScoreText::NormalizeTextScore(score);
}

void Sys::ShareFacebook(const std::string& appId, const std::string& url, const std::string& title,
                        const std::string& caption, const std::string& description) {
    const std::string picture = GetShareImage();
    qv::Service<qv::UrlOpener>::Get().Open(
        ShareLinks::Facebook(appId, url, title, caption, description, picture));
}

void Sys::ShareVk(const std::string& url, const std::string& title, const std::string& description) {
    const std::string picture = GetShareImage();
    qv::Service<qv::UrlOpener>::Get().Open(ShareLinks::Vk(url, title, description, picture));
}

std::string Sys::GetShareImage() {
    return ShareLinks::PickImage(GTXTStorageLoc::GetLanguage());
}

// Opens no link: the coroutine suspends for one frame and then ends.
qv::Sequence Sys::ShareTwitter() {
    co_await qv::NextFrame{};
}

void Sys::CheckShareSettings() {
    ShareLinks::RequireNumericId("VarnokGlobals.fbID", VarnokGlobals::fbID);
    ShareLinks::RequireNumericId("VarnokGlobals.APPLE_ID", VarnokGlobals::APPLE_ID);
    ShareLinks::RequireNumericId("VarnokGlobals.taptapId", VarnokGlobals::taptapId);
}

// Takes degrees, measured clockwise from straight up: sine goes to x and cosine to y, so 0 gives
// about (0, 1) and 90 about (1, 0).
qv::Vec2 Sys::AngleToVector2(float angle) {
    const float a = angle * 0.01745329f;
    return {g::utils::Sin(a), g::utils::Cos(a)};
}

int Sys::BoolToInt(bool val) {
    return val ? 1 : 0;
}

// Eases at both ends: t, clamped to 0..1, becomes an angle from -pi/2 to pi/2, whose sine is
// rescaled to 0..1 as the weight. With t = 0.25 the weight is about 0.146.
float Sys::SmoothLerp(float a, float b, float t) {
    const float half = std::numbers::pi_v<float> / 2;
    const float s = -half + (half + half) * qv::Clamp01(t);
    return qv::Lerp(a, b, (g::utils::Sin(s) + 1) * 0.5f);
}

// Works on the magnitude and puts the sign back last, so -100 with step 45 gives -90. A step of 0
// gives NaN.
float Sys::StepAngle(float angle, float step) {
    const float sign = angle < 0 ? -1.0f : 1.0f;
    const float m = std::fabs(angle);
    const float k = std::nearbyint(m / step);  // the default rounding mode: halves to even
    // Whole turns are counted from the unrounded magnitude: with step 45, 370 rounds to 360 and
    // loses one turn, giving 0, while 350 also rounds to 360 but loses none.
    return sign * (k * step - std::floor(m / 360) * 360);
}
