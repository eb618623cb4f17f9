/*
 * Holds the localised texts by id and serves them to callers. TxtComplete receives the rows of a
 * table, takes ownership of those it can use and then publishes the store as Instance. Get looks
 * an id up, turns written line breaks into real ones and, when given arguments, passes the text to
 * CompositeFormat. The language is static, shared by all stores.
 */
#include "localisation/GTXTStorageLoc.h"

#include <cstring>
#include <typeinfo>

#include "engine/Error.h"
#include "engine/Log.h"
#include "localisation/LocaleLanguage.h"
#include "platform/SystemLanguage.h"

using g::txt::GTXT;
using g::txt::TXTFactory;

GTXTStorageLoc::~GTXTStorageLoc() {
    // Another store may have become Instance since, and destroying this one must not unset it.
    if (Instance == this) Instance = nullptr;
}

GTXTStorageLoc::ELanguage GTXTStorageLoc::InitLanguage() {
    languageType = LanguageFromLocale(qv::Service<qv::SystemLanguage>::Get().Locale());
    return languageType;
}

GTXTStorageLoc::ELanguage GTXTStorageLoc::GetLanguage() {
    return languageType;
}

std::string_view GTXTStorageLoc::LanguageName(ELanguage language) {
    switch (language) {
        case ELanguage::en:
            return "en";
        case ELanguage::zh:
            return "zh";
        case ELanguage::zh_tw:
            return "zh_tw";
        case ELanguage::jp:
            return "jp";
        case ELanguage::ko:
            return "ko";
        case ELanguage::fr:
            return "fr";
        case ELanguage::ru:
            return "ru";
        case ELanguage::de:
            return "de";
        case ELanguage::ar:
            return "ar";
    }
    throw qv::Error("Unknown language value " + std::to_string(static_cast<int>(language)));
}

std::string GTXTStorageLoc::Get(const std::string& id, const std::optional<FormatArgs>& objs) const {
    const auto found = mDataDic.find(id);
    if (found == mDataDic.end()) {
        qv::Log("Not found loc string for id = " + id);
        return id;
    }
    std::string text = CleanStr(found->second->val);
    // Without a list the braces stay as written. An empty list still runs the formatter, so {{
    // becomes { and {0} throws.
    if (!objs) return text;
    try {
        return CompositeFormat::Format(text, *objs);
    } catch (const qv::Error& e) {
        throw qv::Error("Localised text \"" + id + "\": " + e.what());
    }
}

void GTXTStorageLoc::TxtComplete(std::vector<std::unique_ptr<GTXT>> dataList) {
    mDataDic.reserve(mDataDic.size() + dataList.size());
    for (std::unique_ptr<GTXT>& row : dataList) {
        if (row == nullptr) continue;
        // Rows from the factory are exactly TXTloc; the cheap type test saves a dynamic_cast each.
        GTXT& base = *row;
        auto* loc = typeid(base) == typeid(TXTFactory::TXTloc) ? static_cast<TXTFactory::TXTloc*>(&base)
                                                               : dynamic_cast<TXTFactory::TXTloc*>(&base);
        if (loc == nullptr) continue;  // rows of other classes are not ours
        auto [it, inserted] = mDataDic.try_emplace(loc->id);
        // The first row with an id wins. The later one stays in dataList and is destroyed with it.
        if (!inserted) {
            qv::Log("Found DUPLICATE id: " + loc->id);
            continue;
        }
        // Ownership moves from the row to the map entry; loc points at the same object, so the row
        // must let go of it.
        row.release();
        it->second.reset(loc);
    }
    Instance = this;
}

std::string GTXTStorageLoc::CleanStr(std::string_view str) {
    std::string out;
    out.reserve(str.size());
    std::size_t pos = 0;
    for (;;) {
        // Searches for two characters, a backslash and an n, and replaces them with one line feed.
        const std::size_t slash = str.find("\\n", pos);
        if (slash == std::string_view::npos) break;
        out.append(str, pos, slash - pos);
        out.push_back('\n');
        pos = slash + 2;
    }
    out.append(str, pos, std::string_view::npos);
    return out;
}
