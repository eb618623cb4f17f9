#include "menu/ProfileDigest.h"

#include <nlohmann/json.hpp>

#include "engine/Error.h"
#include "engine/Resources.h"
#include "menu/MD5.h"

namespace {
// The lengths the stored digests were made with; a salt of another length is a damaged or
// wrong settings file, and using it would reset every profile.
constexpr size_t kNameSaltLength = 19;
constexpr size_t kScoreSaltLength = 55;

std::string ReadSalt(const nlohmann::json& settings, const char* key, size_t length) {
    const std::string where = std::string(ProfileDigest::kSettings) + ": " + key;
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) throw qv::Error(where + " is missing or not a text");
    std::string salt = it->get<std::string>();
    if (salt.size() != length)
        throw qv::Error(where + " must be " + std::to_string(length) + " characters long");
    return salt;
}
}  // namespace

std::string ProfileDigest::Name(const std::string& playerName) {
    return MD5::MD5Sum(playerName + Get().name);
}

std::string ProfileDigest::BestScore(int bestScore) {
    return MD5::MD5Sum(std::to_string(bestScore) + Get().bestScore);
}

std::string ProfileDigest::SentScore(int bestScore, int lastSendedScore) {
    return MD5::MD5Sum(std::to_string(bestScore) + std::to_string(lastSendedScore) + Get().sentScore);
}

const ProfileDigest::Salts& ProfileDigest::Get() {
    // A failed read throws before the salts are kept, so the next use reads again.
    if (!salts_) salts_ = Read();
    return *salts_;
}

void ProfileDigest::Reset() {
    salts_.reset();
}

ProfileDigest::Salts ProfileDigest::Read() {
    const std::vector<uint8_t> bytes = qv::Resources::LoadBytes(kSettings);
    const nlohmann::json settings = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!settings.is_object()) throw qv::Error(std::string(kSettings) + ": not a JSON object");
    Salts s;
    s.name = ReadSalt(settings, "nameSalt", kNameSaltLength);
    s.bestScore = ReadSalt(settings, "bestScoreSalt", kScoreSaltLength);
    s.sentScore = ReadSalt(settings, "sentScoreSalt", kScoreSaltLength);
    if (s.bestScore == s.sentScore)
        throw qv::Error(std::string(kSettings) + ": the two score salts must differ");
    return s;
}
