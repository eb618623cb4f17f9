#pragma once
/// PluginScript: the bridge to the game's platform plugin; for now only the language choice.
#include "localisation/GTXTStorageLoc.h"

class PluginScript {
  public:
    /// The game's language from the system language (see LanguageFromLocale).
    static GTXTStorageLoc::ELanguage GetLanguage();
};
