#include "sdk/AdStandInView.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"

namespace qv::standin {
namespace {

// Above every canvas of the game's scenes.
constexpr int kSortingOrder = 32000;

/// Steps the stand-in's adverts once a frame, on the frame loop.
class Driver final : public Behaviour {
  public:
    // Weak, because the canvas object can outlast the hub; Update then does nothing.
    std::weak_ptr<Hub> hub;
    void Update() override {
        if (auto h = hub.lock()) h->Tick();
    }
};

RectTransform& Rect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return *r;
}

// Anchors at opposite corners with no extra size stretch the text over the whole parent, where it
// is centred.
void Label(SceneObject& parent, const std::string& text, int size, Color color) {
    SceneObject* o = Engine::Get().CreateObject("Label", &parent);
    Rect(*o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = color;
}

}  // namespace

// Call it once a frame. A press on the target in frame 10 arms the watch, and a release over it in
// frame 14 returns true; a release elsewhere only disarms. When both fall in one frame the watch
// was never armed, so `pointerPressed` stands in for it.
bool ClickWatch::Clicked(SceneObject* target) {
    auto* ui = Engine::Get().FindSubsystem<UiEventSystem>();
    if (!ui || !target) {
        armed_ = false;
        return false;
    }
    const InputState& in = Input();
    // The hit test runs only on a release that could end a click: a frame without one (nearly
    // every frame) costs nothing however many canvases the scene holds.
    const bool clicked = in.pointerReleased && (armed_ || in.pointerPressed) &&
                         UiEventSystem::HandlerOf(ui->RaycastTop(in.pointerPosition)) == target;
    // Must follow the test above, which still needs the armed state from earlier frames.
    if (in.pointerReleased) armed_ = false;
    if (in.pointerHeld && ui->Pressed() == target) armed_ = true;
    return clicked;
}

SceneObject& Hub::Canvas() {
    if (SceneObject* c = canvas.Get()) return *c;
    Engine& e = Engine::Get();
    SceneObject* root = e.CreateObject("AdvertStandIn");
    e.KeepAcrossLoads(root);
    root->AddComponent<qv::Canvas>()->sortingOrder = kSortingOrder;
    // The hub must be owned by a shared_ptr, or this pointer is empty and no advert is ever
    // stepped.
    root->AddComponent<Driver>()->hub = weak_from_this();
    canvas = root;
    return *root;
}

void Hub::Tick() {
    const double now = Time().realtimeSinceStartup;
    // A copy, since an advert's Tick may change `live` while the loop runs. Adverts added
    // meanwhile wait for the next frame.
    const std::vector<Ticking*> ads = live;
    for (Ticking* ad : ads) {
        if (std::find(live.begin(), live.end(), ad) != live.end()) ad->Tick(now);
    }
}

SceneObject* MakeBanner(Hub& hub) {
    SceneObject* banner = Engine::Get().CreateObject("Banner", &hub.Canvas());
    Rect(*banner, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {320, 50});
    banner->AddComponent<Image>()->color = Color::FromBytes(250, 214, 90);
    banner->AddComponent<Button>();
    Label(*banner, "Advert (stand-in)", 20, Color::FromBytes(40, 40, 40));
    return banner;
}

void Panel::Open(Hub& hub, const std::string& label, double now) {
    // Has to come before the time scale is saved. With a panel still open the scale is 0, and
    // saving that would leave the run frozen after the next Close.
    Close();
    Engine& e = Engine::Get();
    SceneObject* panel = e.CreateObject("Interstitial", &hub.Canvas());
    Rect(*panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->AddComponent<Image>()->color = Color::FromBytes(24, 26, 38, 242);
    panel->AddComponent<Button>();
    Label(*panel, label, 48, Color::FromBytes(235, 235, 235));
    SceneObject* close = e.CreateObject("Close", panel);
    // Pinned by its own top-right corner, 24 units in from the panel's, so it covers 24 to 96
    // units from both edges.
    Rect(*close, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {72, 72});
    close->AddComponent<Image>()->color = Color::FromBytes(200, 200, 200);
    close->AddComponent<Button>();
    Label(*close, "X", 40, Color::FromBytes(30, 30, 30));
    root_ = panel;
    close_ = close;
    openedAt_ = now;
    savedTimeScale_ = Time().timeScale;
    e.SetTimeScale(0);
}

void Panel::Close() {
    SceneObject* panel = root_.Get();
    if (!panel) return;
    Engine& e = Engine::Get();
    if (!panel->IsDestroyPending() && !panel->IsBeingDestroyed()) {
        e.Destroy(panel);
        panel->SetActive(false);  // gone from the screen and from the pointer at once
    }
    root_ = nullptr;
    close_ = nullptr;
    // Only undo our own pause: a run paused meanwhile by someone else keeps its scale.
    if (Time().timeScale == 0) e.SetTimeScale(savedTimeScale_);
}

// `now` must be on the same clock as the time given to Open. Hub::Tick passes real time, which
// goes on while the run is paused: opened at 12 with `closeAfter` 5, the panel reports Close from
// 17 on. A click in that frame is looked at first, so a body click still counts.
Panel::Click Panel::Poll(double now, double closeAfter) {
    if (!root_) return Click::None;
    if (closeWatch_.Clicked(close_.Get())) return Click::Close;
    if (bodyWatch_.Clicked(root_.Get())) return Click::Body;
    if (closeAfter > 0 && now - openedAt_ >= closeAfter) return Click::Close;
    return Click::None;
}

}  // namespace qv::standin
