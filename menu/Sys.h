#pragma once
/// Sys: the player profile in the preferences store and the store links of the main menu. The
/// name, the best score and the last sent score are stored with their digests (ProfileDigest)
/// so that a profile edited outside the game is found and reset by Load. Each operation writes
/// all its keys in one store transaction, and every value goes with the digests that cover it,
/// so a crash or kill never leaves a value without its digest. In-memory copies live in the
/// settings record (VarnokGlobals).
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Sequence.h"

class Sys {
  public:
    /// Writes a first-run default when `name` is absent (PreferenceDefaults::InitLine).
    static void InitLine(const std::string& name, const std::string& val, int type);

    /// Adds one to "counter", reads the profile into the record and checks its three digests
    /// (name, best score, sent score, in that order). On a mismatch or a missing digest it resets
    /// the profile to "Player" with scores 0 ("NameChanged" is stored as 1 while the record
    /// keeps 0) and returns 1, or 0 when this was the very first load. Returns 0 when valid.
    static int Load();
    /// Stores the record's `playerName` with its digest and 1 under "NameChanged".
    static void SaveName();
    /// `lastSendedScore` <- `bestScore`; stores the name and the sent score with their digests.
    static void SaveSendScore();
    /// `bestScore` <- `gold`; stores it with its digest and the sent-score digest it is part of.
    static void SaveCoin(int gold);
    /// Takes the score a won run left under "runScore" (and removes the key): it becomes the best
    /// score through SaveCoin when it beats the record's `bestScore`; a lower one changes nothing.
    /// Returns true when the best score grew.
    static bool TakeRunScore();

    /// Clears the rate badge (the first time) and opens the game's page in the TapTap store.
    static void RateGame();
    /// Clears the more-games badge (the first time) and opens the maker's TapTap page.
    static void MoreGame();

    // ---- Score texts, sharing and small maths (SysShare.cpp).
    /// `score` grouped in threes from the right with spaces (ScoreText::NormalizeTextScore).
    static std::string NormalizeTextScore(const std::string& score);
    /// Opens Facebook's feed dialog with a promotional picture. Throws qv::Error when `appId`,
    /// which goes into the address unescaped, is not digits.
    static void ShareFacebook(const std::string& appId, const std::string& url, const std::string& title,
                              const std::string& caption, const std::string& description);
    /// Opens VK's share page with a promotional picture.
    static void ShareVk(const std::string& url, const std::string& title, const std::string& description);
    /// A promotional picture for the recorded language (ShareLinks::PickImage).
    static std::string GetShareImage();
    /// A sequence that waits one frame and ends.
    static qv::Sequence ShareTwitter();
    /// Throws qv::Error naming the first of the numeric id settings (fbID, APPLE_ID, taptapId)
    /// that is not digits only; they go into addresses unescaped. Run when the menu is created.
    static void CheckShareSettings();

    /// (sin a, cos a) with a = `angle` degrees.
    static qv::Vec2 AngleToVector2(float angle);
    static int BoolToInt(bool val);
    /// A sine ease-in-out from `a` to `b` as `t` (clamped to [0, 1]) runs from 0 to 1.
    static float SmoothLerp(float a, float b, float t);
    /// `angle`'s size snapped to the nearest multiple of `step` (halves to even), whole turns
    /// removed, sign kept: (370, 45) -> 0, (-100, 45) -> -90.
    static float StepAngle(float angle, float step);
};
