// The desktop settings as the preferences store keeps them: the keys and defaults players'
// stores already hold, read when asked and the mute written back.
#include <gtest/gtest.h>

#include "engine/Prefs.h"
#include "platform/desktop/DesktopSettings.h"

namespace qv::desktop {
namespace {

// Checks StoredDesktopSettings against an in-memory Prefs store from both sides: values put in the
// store under literal keys must come out of the getters, and values given to the setters must
// appear under those same keys.
class StoredSettings : public ::testing::Test {
  protected:
    void SetUp() override { Prefs::OpenMemory(); }
    void TearDown() override { Prefs::Close(); }
    // Constructed before SetUp opens the store, so it has to read the store when a getter is
    // called, not when it is built.
    StoredDesktopSettings settings;
};

TEST_F(StoredSettings, AnEmptyStoreGivesTheDefaults) {
    EXPECT_FLOAT_EQ(settings.MusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(settings.EffectsVolume(), 1.0f);
    EXPECT_FALSE(settings.Muted());
    EXPECT_TRUE(settings.PauseOnFocusLoss());
    EXPECT_FALSE(settings.Fullscreen());
}

TEST_F(StoredSettings, StoredValuesAreReadUnderTheirKeysAndTheMuteIsWrittenBack) {
    Prefs& prefs = Prefs::Get();
    prefs.SetFloat("audio.musicVolume", 0.25f);
    prefs.SetFloat("audio.effectsVolume", 0.5f);
    prefs.SetInt("audio.muted", 1);
    prefs.SetInt("desktop.pauseOnFocusLoss", 0);
    EXPECT_FLOAT_EQ(settings.MusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(settings.EffectsVolume(), 0.5f);
    EXPECT_TRUE(settings.Muted());
    EXPECT_FALSE(settings.PauseOnFocusLoss());
    settings.SetMuted(false);
    // With -1 as the default, a 0 here proves that unmuting writes the key and does not just
    // remove it.
    EXPECT_EQ(prefs.GetInt("audio.muted", -1), 0);
    settings.SetMuted(true);
    EXPECT_EQ(prefs.GetInt("audio.muted", -1), 1);
    settings.SetFullscreen(true);
    EXPECT_EQ(prefs.GetInt("desktop.fullscreen", -1), 1);
    EXPECT_TRUE(settings.Fullscreen());
}

}  // namespace
}  // namespace qv::desktop
