#pragma once
/// The player profile's three integrity digests: MD5 of the value's text followed by a salt of
/// its own. The salts are read once per process from the settings resource
/// "settings/profile_digest" and must never change, or every stored profile would read as
/// edited and be reset. Neither the salts nor a digest's input ever reach the log.
#include <optional>
#include <string>

class ProfileDigest {
  public:
    /// The settings resource that holds the salts.
    static constexpr const char* kSettings = "settings/profile_digest";

    /// MD5 of `playerName` + the name salt.
    static std::string Name(const std::string& playerName);
    /// MD5 of the decimal text of `bestScore` + the best-score salt.
    static std::string BestScore(int bestScore);
    /// MD5 of the decimal texts of `bestScore` and `lastSendedScore` + the sent-score salt.
    static std::string SentScore(int bestScore, int lastSendedScore);

    /// Forgets the salts, as a new process starts: for code that runs several games in one
    /// process, such as a test program's cases.
    static void Reset();

  private:
    struct Salts {
        std::string name, bestScore, sentScore;
    };
    /// The salts, read on first use. Throws qv::Error (naming the resource and the setting, not
    /// its value) when the resource is missing or a salt is absent or not of its fixed length.
    static const Salts& Get();
    static Salts Read();
    inline static std::optional<Salts> salts_;  // main thread only
};
