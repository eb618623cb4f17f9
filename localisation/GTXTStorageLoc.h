#pragma once
/// GTXTStorageLoc: the localised string store, a dictionary from string id to table row, filled
/// once per process from the text table of the chosen language (see GTXTManager). Screens look
/// texts up through `Instance`. Main thread only.
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "localisation/CompositeFormat.h"
#include "localisation/GTXTStorage.h"
#include "localisation/TXTFactory.h"

class GTXTStorageLoc : public g::txt::GTXTStorage {
  public:
    /// The languages a table can exist for; the name is part of the resource path "loc/loc_" + name.
    enum class ELanguage { en = 0, zh = 1, zh_tw = 2, jp = 3, ko = 4, fr = 5, ru = 6, de = 7, ar = 8 };

    /// The store whose table finished loading; null until then. Not owned (GTXTManager owns it).
    inline static GTXTStorageLoc* Instance = nullptr;
    /// The chosen language; `en` until `InitLanguage` runs.
    inline static ELanguage languageType = ELanguage::en;

  private:
    // The dictionary's nodes come from one arena: a table is written once and read for the rest of
    // the process, so there is nothing to free before the store goes.
    std::pmr::monotonic_buffer_resource arena_;

  public:
    /// id -> row, first occurrence in the table wins.
    std::pmr::unordered_map<std::string, std::unique_ptr<g::txt::TXTFactory::TXTloc>> mDataDic{&arena_};

    GTXTStorageLoc() = default;
    /// Clears `Instance` when it is this store, so it never dangles.
    ~GTXTStorageLoc() override;

    /// Chooses the language from the system language (the system locale through LanguageFromLocale) and
    /// records it.
    static ELanguage InitLanguage();
    /// The recorded language (`en` before `InitLanguage`).
    static ELanguage GetLanguage();
    /// The language's name as used in resource paths: "en", "zh", "zh_tw", "jp", ...
    static std::string_view LanguageName(ELanguage language);

    /// The text of `id` with each backslash + 'n' turned into a line feed. When `objs` is present
    /// (also when empty, `FormatArgs{}`) the text is then composite-formatted with it, so `{{`
    /// becomes `{`; when absent (`std::nullopt`, or `{}`!) the cleaned text is returned as is.
    /// A missing id logs "Not found loc string for id = " + id and returns `id` unchanged.
    /// A text that does not format with `objs` throws `qv::Error` naming the id.
    std::string Get(const std::string& id, const std::optional<FormatArgs>& objs = std::nullopt) const;

    /// Adds the rows under their ids (logging "Found DUPLICATE id: " + id for each later
    /// occurrence, keeping the first), then becomes `Instance`.
    void TxtComplete(std::vector<std::unique_ptr<g::txt::GTXT>> dataList) override;

  private:
    /// Restores line breaks written as backslash + 'n' in the table; nothing else changes.
    static std::string CleanStr(std::string_view str);
};
