#include "app/RunTeardown.h"

#include "app/PlatformServices.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "platform/FrontEnd.h"

namespace qv {

void RunTeardown::End(const std::function<void()>& whileStoreOpen) {
    if (ended_) return;
    ended_ = true;
    Engine::Get().Shutdown();
    Service<FrontEnd>::Reset();
    StopPlatformServices();
    if (whileStoreOpen) whileStoreOpen();
    if (storeOpen_) Prefs::Close();
    lock_.reset();
}

}  // namespace qv
