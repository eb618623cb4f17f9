#pragma once
/// The run's outside services: the advert configuration server, the network, the advertising
/// and analytics stand-ins and the seed of the game's draws. Set up before the first scene and
/// taken down after the engine's shutdown (which ends the analytics session).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

struct ServiceOptions {
    bool headless = true;
    std::string adServer;          ///< `--ad-server`; empty: the built-in setting
    std::optional<uint64_t> seed;  ///< `--seed`
    std::filesystem::path dataFolder;
    /// A full-screen stand-in advert waits for its close button also headless (the replay of a
    /// desktop recording, where the player's click closed it).
    bool panelsWaitForPlayer = false;
    /// Draw the advert stand-ins. Off, every advert is the SDK that never fills one, so a
    /// player of this platform (which has no advert network) never meets a fake advert.
    bool adStandIns = false;
};

/// A headless run makes no request unless `adServer` is given (tests and CI never leave the
/// machine), waits for a request before the next frame (so the run does not depend on the wall
/// clock), seeds its draws with `seed` or 0, and closes a full-screen stand-in advert after
/// 5 s of real time. The stand-ins show only with `adStandIns`. Environment: QUORVEL_ADS_FAIL_BANNERS=1 makes
/// every stand-in banner fail.
void StartPlatformServices(const ServiceOptions& options);
/// Cancels every HTTP transfer still running and joins its thread; removes the stand-ins.
void StopPlatformServices();

/// The check of `--ad-server`: an http:// or https:// address; "" when it is one.
std::string CheckAdServer(const std::string& url);

}  // namespace qv
