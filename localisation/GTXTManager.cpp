#include "localisation/GTXTManager.h"

#include "engine/Engine.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/Lang.h"
#include "localisation/LangGuiText.h"
#include "localisation/LangTextMesh.h"
#include "localisation/TXTFactory.h"

GTXTManager& GTXTManager::GetInstance() {
    if (!mInstance) mInstance.reset(new GTXTManager());
    return *mInstance;
}

void GTXTManager::Reset() {
    mInstance.reset();
    GTXTStorageLoc::Instance = nullptr;
    GTXTStorageLoc::languageType = GTXTStorageLoc::ELanguage::en;
}

namespace {
/// Every started label below `o`, inactive ones included (a hidden dialog shows again later).
void Relabel(qv::SceneObject& o) {
    for (const auto& c : o.Components()) {
        auto* b = qv::ComponentCast<qv::Behaviour>(c.get());
        if (!b || !b->Started() || b->IsDestroyed()) continue;
        if (auto* l = qv::ComponentCast<Lang>(b)) l->Start();
        if (auto* l = qv::ComponentCast<LangGuiText>(b)) l->Start();
        if (auto* l = qv::ComponentCast<LangTextMesh>(b)) l->Start();
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) Relabel(*o.Child(i));
}
}  // namespace

void GTXTManager::Reload() {
    mDataDic.reset();
    Init();
    for (const auto& root : qv::Engine::Get().Roots()) Relabel(*root);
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
