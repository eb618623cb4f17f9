#pragma once
// Interface tests run at time scale 0 with frames of 1/16 s, so slides (t grows by 0.25 a frame)
// and the 0.25 s deadlines land on exact binary fractions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/Button2D.h"
#include "interface/Button2DVector.h"
#include "interface/ScreenProcedures.h"
#include "interface/UiElement.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Classes.h"
#include "tests/support/FreshProcess.h"

namespace qv::test {

class InterfaceTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetProcessStateUpTo<Classes::Interface>();
        SetFrame(1.0 / 16);
        RegisterClassesUpTo<Classes::Interface>();
        Button2D::playLocked = false;
        canvas_ = E().CreateObject("Canvas");
        canvas_->AddComponent<Canvas>();
        Steps(1);
        E().SetTimeScale(0);  // the interface runs on real time; a paused game must not matter
    }

    SceneObject* MakeRect(const std::string& name, SceneObject* parent, Vec2 pos) {
        SceneObject* o = E().CreateObject(name, parent ? parent : canvas_);
        o->AddComponent<RectTransform>()->anchoredPosition = pos;
        return o;
    }
    RectTransform* MakeMarker(SceneObject* parent, Vec2 pos) {
        SceneObject* m = MakeRect(parent->Name() + "Vector", parent, pos);
        m->AddComponent<Button2DVector>();
        return m->GetComponent<RectTransform>();
    }
    UiElement* MakeElement(const std::string& name, SceneObject* parent, Vec2 rest,
                           std::optional<Vec2> marker = std::nullopt) {
        SceneObject* o = MakeRect(name, parent, rest);
        auto* e = o->AddComponent<UiElement>();
        if (marker) e->vector = MakeMarker(o, *marker);
        return e;
    }
    /// A screen: an element with a canvas group (unless `group` is false) and no marker.
    UiElement* MakeScreen(const std::string& name, bool group = true) {
        UiElement* s = MakeElement(name, nullptr, {0, 0});
        if (group) s->Owner().AddComponent<CanvasGroup>();
        return s;
    }
    /// A button whose image (on its own object) is the rectangle that moves.
    Button2D* MakeButton(const std::string& name, SceneObject* parent, Vec2 rest, Vec2 marker) {
        SceneObject* o = MakeRect(name, parent, rest);
        auto* b = o->AddComponent<Button2D>();
        b->uiImage = o->AddComponent<Image>();
        b->vector = MakeMarker(o, marker);
        return b;
    }

    static Vec2 Pos(const Component& c) { return c.Owner().GetComponent<RectTransform>()->anchoredPosition; }
    static Vec2 XY(Vec3 v) { return {v.x, v.y}; }

    SceneObject* canvas_ = nullptr;
};

}  // namespace qv::test
