#pragma once
/// ScreenOwner: a plain screen owner for canvases that need no game logic of their own (example
/// and test scenes): its ShowScreen and HideScreen are the shared screen procedures with its own
/// click gate, bindable to pointer events with the screen as the argument.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "interface/UiElement.h"

class ScreenOwner : public qv::Behaviour {
  public:
    double clickableTimer = 0;       ///< real time since start of the last screen change
    bool clickable = false;          ///< the click delay has passed since then
    float clickDelay = 0.3f;         ///< seconds of real time
    qv::Ref<UiElement> startScreen;  ///< shown when started; may be absent

    void ShowScreen(UiElement* scr);
    void HideScreen(UiElement* scr);

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<ScreenOwner>& c);
};
