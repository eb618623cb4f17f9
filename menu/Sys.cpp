/*
 * Keeps the player profile consistent between the VarnokGlobals record and the preferences store,
 * and opens the store pages. Each save builds a list of entries through the Add helpers, which
 * also update the scores in the record, and hands it to SetAll in one go. Load reads the same keys
 * back and compares the digests, so a helper that changes a value must also write every digest
 * covering it.
 */
#include "menu/Sys.h"

#include <vector>

#include "engine/Prefs.h"
#include "interface/RunScore.h"
#include "menu/MoreGameIcon.h"
#include "menu/ProfileDigest.h"
#include "menu/RateGameIcon.h"
#include "platform/UrlOpener.h"
#include "services/PreferenceDefaults.h"
#include "services/VarnokGlobals.h"

namespace {
using Entries = std::vector<qv::Prefs::Entry>;
using G = VarnokGlobals;

// The keys of one operation, each value beside the digests that cover it. Each digest is made
// before the record changes: a missing salt setting then changes nothing.
void AddName(Entries& out) {
    out.push_back(qv::Prefs::TextEntry("PlayerNameHash", ProfileDigest::Name(G::playerName)));
    out.push_back(qv::Prefs::TextEntry("PlayerName", G::playerName));
}

void AddSentScore(Entries& out) {
    AddName(out);
    // bestScore is passed twice because lastSendedScore takes that value on the next line; the
    // digest must match the pair as it will be stored.
    out.push_back(qv::Prefs::TextEntry("SystemHash", ProfileDigest::SentScore(G::bestScore, G::bestScore)));
    G::lastSendedScore = G::bestScore;
    out.push_back(qv::Prefs::IntEntry("PlayerLastSendedScore", G::lastSendedScore));
}

void AddCoin(int gold, Entries& out) {
    out.push_back(qv::Prefs::TextEntry("SystemHash2", ProfileDigest::BestScore(gold)));
    // "SystemHash" covers both scores, so a new best score must renew it too: gold 1200 with 900
    // last sent digests "1200900" plus the salt.
    out.push_back(qv::Prefs::TextEntry("SystemHash", ProfileDigest::SentScore(gold, G::lastSendedScore)));
    G::bestScore = gold;
    out.push_back(qv::Prefs::IntEntry("Gold", gold));
}

// Sets a badge key the first time and tells the badge class; any other stored value stays.
template <class Badge>
void ClearBadge(const char* key) {
    qv::Prefs& prefs = qv::Prefs::Get();
    if (prefs.GetInt(key, 0) != 0) return;
    prefs.SetInt(key, 1);
    // The flag is raised after the key is stored, because the badge reads the key once it sees the
    // flag.
    Badge::shouldUpdate = true;
}
}  // namespace

void Sys::InitLine(const std::string& name, const std::string& val, int type) {
    PreferenceDefaults::InitLine(name, val, type);
}

int Sys::Load() {
    qv::Prefs& prefs = qv::Prefs::Get();
    const int n = prefs.GetInt("counter", 0);
    // Counted before the checks, so a load that throws is counted as well; `n` keeps the old value
    // for the return below.
    prefs.SetInt("counter", n + 1);

    G::bestScore = prefs.GetInt("Gold", 0);
    G::lastSendedScore = prefs.GetInt("PlayerLastSendedScore", 0);
    G::nameChanged = prefs.GetInt("NameChanged", 0);
    G::playerName = prefs.GetString("PlayerName", "Player");
    const std::string nameHash = prefs.GetString("PlayerNameHash", "");
    const std::string bestHash = prefs.GetString("SystemHash2", "");
    const std::string sentHash = prefs.GetString("SystemHash", "");

    const bool valid = nameHash == ProfileDigest::Name(G::playerName) &&
                       bestHash == ProfileDigest::BestScore(G::bestScore) &&
                       sentHash == ProfileDigest::SentScore(G::bestScore, G::lastSendedScore);
    if (valid) return 0;

    // The salts were read by the checks above, so the reset cannot fail halfway for want of them.
    G::playerName = "Player";
    // The record is cleared before the entries are built, since AddName and AddSentScore read
    // their values from it.
    G::bestScore = 0;
    G::lastSendedScore = 0;
    G::nameChanged = 0;
    Entries reset;
    AddName(reset);
    reset.push_back(qv::Prefs::IntEntry("NameChanged", 1));
    AddSentScore(reset);
    // "SystemHash" is now in the list twice, as are the name keys, but the copies agree: both
    // score digests are made from 0 and 0.
    AddCoin(0, reset);
    prefs.SetAll(reset);
    return n != 0 ? 1 : 0;
}

void Sys::SaveName() {
    Entries entries;
    AddName(entries);
    entries.push_back(qv::Prefs::IntEntry("NameChanged", 1));
    qv::Prefs::Get().SetAll(entries);
    G::nameChanged = 1;
}

void Sys::SaveSendScore() {
    Entries entries;
    AddSentScore(entries);
    qv::Prefs::Get().SetAll(entries);
}

void Sys::SaveCoin(int gold) {
    Entries entries;
    AddCoin(gold, entries);
    qv::Prefs::Get().SetAll(entries);
}

bool Sys::TakeRunScore() {
    qv::Prefs& prefs = qv::Prefs::Get();
    if (!prefs.HasKey(RunScore::kScoreKey)) return false;
    const int score = prefs.GetInt(RunScore::kScoreKey, 0);
    // The key is removed before the comparison, so a run's score is considered once even when it
    // loses. A tie does not count: with a best of 500, 500 returns false and 501 is saved.
    prefs.DeleteKey(RunScore::kScoreKey);
    if (score <= G::bestScore) return false;
    SaveCoin(score);
    return true;
}

void Sys::RateGame() {
    ClearBadge<RateGameIcon>("rate_game_icon");
    qv::Service<qv::UrlOpener>::Get().Open(G::TAPTAP_APP_PREFIX + G::taptapId);
}

void Sys::MoreGame() {
    ClearBadge<MoreGameIcon>("more_game_icon");
    qv::Service<qv::UrlOpener>::Get().Open(G::TAPTAP_DEVELOPER_URL);
}
