#pragma once
// A fresh engine with the canvas classes registered and helpers that build canvas trees in code.
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/CallLog.h"
#include "tests/support/Classes.h"

namespace qv::test {

/// Records the calls that reach it by name, for checking which bindings ran.
class Recorder : public Behaviour {
  public:
    inline static CallLog calls;
    void Hit(std::string tag) { calls.Add(std::move(tag)); }
    void Fail() { throw Error("binding failed on purpose"); }
    static void Describe(ClassInfo<Recorder>& c) {
        c.Method("Hit", &Recorder::Hit);
        c.Method("Fail", &Recorder::Fail);
    }
};

class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterClasses<Classes::Ui>();
        if (ClassRegistry::Get().BeginModule("test:Recorder"))
            ClassRegistry::Get().Register<Recorder>("Recorder");
        Recorder::calls.clear();
        recorder_ = E().CreateObject("Recorder")->AddComponent<Recorder>();
    }

    SceneObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        SceneObject* o = E().CreateObject(name);
        o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    /// A centred rectangle of `size` at `pos` (canvas units from the parent's centre).
    SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size = {100, 100}) {
        SceneObject* o = E().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    SceneObject* MakeImage(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size = {100, 100}) {
        SceneObject* o = MakeRect(name, parent, pos, size);
        o->AddComponent<Image>();
        return o;
    }
    EventBinding Calls(const std::string& method, Arg arg = {}) {
        EventBinding b;
        b.targetComponent = recorder_;
        b.targetObject = &recorder_->Owner();
        b.method = method;
        b.arg = std::move(arg);
        return b;
    }
    /// An image with a button whose click records `name`.
    Button* MakeButton(const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size = {100, 100}) {
        auto* b = MakeImage(name, parent, pos, size)->AddComponent<Button>();
        b->onClick.push_back(Calls("Hit", Arg(name)));
        return b;
    }
    /// Screen point of canvas units `p` from the centre of the 1280 x 720 screen.
    static Vec2 At(Vec2 p) { return Vec2{640, 360} + p; }
    void Click(Vec2 down, Vec2 up) {
        E().PendingInput().PointerDown(down);
        Steps(1);
        E().PendingInput().PointerUp(up);
        Steps(1);
    }
    void Click(Vec2 p) { Click(p, p); }

    Recorder* recorder_ = nullptr;
};

}  // namespace qv::test
