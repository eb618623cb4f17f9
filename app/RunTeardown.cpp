#include "app/RunTeardown.h"

#include <exception>

#include "app/PlatformServices.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "platform/FrontEnd.h"

namespace qv {

void RunTeardown::EndAfterError() noexcept {
    try {
        End();
    } catch (...) {
    }
}

void RunTeardown::End(const std::function<void()>& whileStoreOpen) {
    if (ended_) return;
    ended_ = true;
    // A step that fails does not skip the ones after it: the store is closed and the lock
    // released whatever happened before. The first failure is passed on afterwards.
    std::exception_ptr failure;
    const auto step = [&failure](const auto& run) {
        try {
            run();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    step([] { Engine::Get().Shutdown(); });
    step([] { Service<FrontEnd>::Reset(); });
    step(StopPlatformServices);
    if (whileStoreOpen) step(whileStoreOpen);
    if (storeOpen_) step(Prefs::Close);
    lock_.reset();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qv
