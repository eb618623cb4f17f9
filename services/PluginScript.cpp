#include "services/PluginScript.h"

#include "localisation/LocaleLanguage.h"
#include "platform/SystemLanguage.h"

GTXTStorageLoc::ELanguage PluginScript::GetLanguage() {
    return LanguageFromLocale(qv::SystemLanguage::Get());
}
