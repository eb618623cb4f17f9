/*
 * Creates the single manager on demand and has it load one localised store, choosing the language
 * first because the table's path is built from its name.
 */
#include "localisation/GTXTManager.h"

#include "localisation/GTXTStorageLoc.h"
#include "localisation/TXTFactory.h"

GTXTManager& GTXTManager::GetInstance() {
    if (!mInstance) mInstance.reset(new GTXTManager());
    return *mInstance;
}

void GTXTManager::Reset() {
    mInstance.reset();
    // A destroyed store clears Instance only if it is the current one, so this also covers a store
    // the manager did not own.
    GTXTStorageLoc::Instance = nullptr;
    GTXTStorageLoc::languageType = GTXTStorageLoc::ELanguage::en;
}

void GTXTManager::Init() {
    if (mDataDic) return;
    // Marked as initialised before loading: a table that fails to read is not retried.
    mDataDic.emplace();
    const GTXTStorageLoc::ELanguage language = GTXTStorageLoc::InitLanguage();
    const std::string resourcePath = "loc/loc_" + std::string(GTXTStorageLoc::LanguageName(language));
    auto store = std::make_unique<GTXTStorageLoc>();
    const g::txt::TXTFactory::TXTloc templateRow;
    g::txt::TXTFactory::ResourcesLoad(resourcePath, *store, templateRow);
    (*mDataDic)[std::type_index(typeid(GTXTStorageLoc))] = std::move(store);
}
