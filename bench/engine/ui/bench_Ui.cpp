// The pointer event system walks every canvas each frame: its cost per frame for menu-sized trees.
#include <benchmark/benchmark.h>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"

namespace {

/// A canvas of `screens` screens, each a panel with 10 images (half of them buttons) and a
/// label under each image: 21 objects a screen.
qv::SceneObject* BuildCanvas(int screens) {
    qv::Engine::Reset();
    qv::RegisterUiClasses(qv::ClassRegistry::Get());
    qv::Engine& e = qv::Engine::Get();
    qv::SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<qv::Canvas>();
    for (int s = 0; s < screens; ++s) {
        qv::SceneObject* screen = e.CreateObject("Screen", canvas);
        screen->AddComponent<qv::RectTransform>()->sizeDelta = {900, 500};
        screen->AddComponent<qv::CanvasGroup>();
        for (int i = 0; i < 10; ++i) {
            qv::SceneObject* item = e.CreateObject("Item", screen);
            auto* rt = item->AddComponent<qv::RectTransform>();
            // Items step 80 units from x = -400 (i = 0) to 320 (i = 9), so at 70 wide they leave
            // gaps of 10. The row offset repeats every 7 screens: with 25 screens, numbers 0, 7,
            // 14 and 21 stack their items at the same place.
            rt->anchoredPosition = {-400.0f + 80.0f * static_cast<float>(i),
                                    static_cast<float>(s % 7) * 40.0f};
            rt->sizeDelta = {70, 30};
            item->AddComponent<qv::Image>();
            if (i % 2 == 0) item->AddComponent<qv::Button>();
            qv::SceneObject* label = e.CreateObject("Label", item);
            label->AddComponent<qv::RectTransform>();
            // Labels opt out as raycast targets, so the text does not compete with the image of
            // the item it sits on.
            label->AddComponent<qv::Text>()->raycastTarget = false;
        }
    }
    return canvas;
}

void BM_RaycastTop(benchmark::State& state) {
    BuildCanvas(static_cast<int>(state.range(0)));
    auto& events = qv::Engine::Get().GetSubsystem<qv::UiEventSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(events.RaycastTop({640, 360}));
    // A screen, its 10 items and their 10 labels make 21 objects, and the canvas adds 1: 106 for 5
    // screens, 526 for 25.
    state.counters["objects"] = static_cast<double>(state.range(0) * 21 + 1);
    qv::Engine::Get().Shutdown();
}
BENCHMARK(BM_RaycastTop)->Arg(5)->Arg(25)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPointerHeld(benchmark::State& state) {
    BuildCanvas(static_cast<int>(state.range(0)));
    qv::Engine& e = qv::Engine::Get();
    // Queued once before timing, with no release after it, so the timed steps run with the pointer
    // still down.
    e.PendingInput().PointerDown({640, 360});
    for (auto _ : state) e.Step();
    e.Shutdown();
}
BENCHMARK(BM_FrameWithPointerHeld)->Arg(5)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace
