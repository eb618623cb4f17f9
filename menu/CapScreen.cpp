/*
 * Turns a press of C into a PNG on disk. Update polls the key and starts CaptureSequence, which
 * waits for the end of the frame, lets SaveShot fetch, encode and write the picture, and then
 * starts the optional flash. isCapturing and lastPressTime together gate the key, while Start and
 * OnDestroy keep Instance on the one surviving object.
 */
#include "menu/CapScreen.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/FrontEnd.h"
#include "platform/PngFile.h"
#include "platform/UserFolders.h"

namespace {
float Now() {
    return static_cast<float>(qv::Time().realtimeSinceStartup);
}

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}
}  // namespace

std::string CapScreen::FileName() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The microseconds within the second, cut to four digits: 1004267 leaves 4267, then 42, which
    // the padding below turns into "0042". The value is at most 9999, so 4 - size cannot wrap
    // around.
    const auto tenThousandths = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000 / 100;
    std::string fraction = std::to_string(tenThousandths);
    fraction.insert(0, 4 - fraction.size(), '0');
    return "screencapture_" + std::to_string(local.tm_year + 1900) + "-" + TwoDigits(local.tm_mon + 1) + "-" +
           TwoDigits(local.tm_mday) + " " + TwoDigits(local.tm_hour) + "-" + TwoDigits(local.tm_min) + "-" +
           TwoDigits(local.tm_sec) + "-" + fraction + ".png";
}

void CapScreen::Start() {
    if (Instance && Instance.Get() != this) {
        GetEngine().Destroy(&Owner());
        return;
    }
    Instance = this;
    GetEngine().KeepAcrossLoads(&Owner());
    isCapturing = false;
    lastPressTime = Now();
}

void CapScreen::OnDestroy() {
    // A surplus copy removed by Start passes through here too and must not clear the reference to
    // the survivor.
    if (Instance.Get() == this) Instance = nullptr;
}

void CapScreen::Update() {
    // A capture ended by a stop or a deactivation never reached its last step: free the key.
    if (isCapturing && !capture_.Running()) isCapturing = false;
    if (!qv::Input().KeyPressed("c") || isCapturing || !(Now() - lastPressTime > kDebounce)) return;
    lastPressTime = Now();
    capture_ = StartSequence(CaptureSequence());
}

qv::Sequence CapScreen::CaptureSequence() {
    isCapturing = true;
    co_await qv::EndOfFrame{};
    // File system and encoding errors are caught here as well, so the reset of isCapturing below
    // is reached after a failed shot.
    try {
        SaveShot();
        if (flash) StartSequence(FlashSequence());
    } catch (const std::exception& e) {
        qv::Log(std::string("Screenshot not saved: ") + e.what());
    }
    isCapturing = false;
}

qv::Sequence CapScreen::FlashSequence() {
    const double start = Now();
    flash->Owner().SetActive(true);
    for (;;) {
        // Fetched again on each step, because the image may be gone after a suspension.
        qv::Image* image = flash.Get();
        if (!image) co_return;
        const float t = static_cast<float>((Now() - start) / 0.3);
        // Halfway, at 0.15 s, t is 0.5 and the alpha 0.35. The clamp keeps a late frame from
        // making the alpha negative.
        image->color.a = 0.7f * (1 - qv::Clamp01(t));
        if (t >= 1) break;
        co_await qv::NextFrame{};
    }
    flash->Owner().SetActive(false);
}

void CapScreen::SaveShot() {
    const std::filesystem::path folder = qv::ScreenshotFolderFor(qv::PersistentDataFolder());
    if (folder.empty()) throw qv::Error("there is no persistent data folder");
    const std::string path = folder.string() + "/" + FileName();
    qv::Log("picPath:" + path);
    qv::FrameImage image;
    const qv::FrontEnd* shown = qv::Service<qv::FrontEnd>::Find();
    if (!shown || !shown->Capture(image)) throw qv::Error("no picture has been presented");
    const std::vector<uint8_t> png = qv::PngFile::Encode(image);
    // The byte count, not the bytes: a PNG in the log would be megabytes of binary.
    qv::Log("imagebytes:" + std::to_string(png.size()));
    // Created only after capture and encoding have succeeded, so a failed shot leaves no empty
    // folder behind.
    std::filesystem::create_directories(folder);  // the pictures folder's Quorvel, at the first shot
    qv::PngFile::Write(path, png);
}

void CapScreen::Describe(qv::ClassInfo<CapScreen>& c) {
    c.Field("isCapturing", &CapScreen::isCapturing);
    c.Field("lastPressTime", &CapScreen::lastPressTime);
    c.Field("hudVisible", &CapScreen::hudVisible);
    c.Field("shouldFocus", &CapScreen::shouldFocus);
    c.Field("flash", &CapScreen::flash);
}
