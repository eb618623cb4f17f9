#pragma once
// Tests that look at what the window shows: the desktop front end opened over a fresh engine
// with the game's assets (DesktopTest), pictures drawn, presented and read back. Without a
// display the test skips itself (the test command runs these under xvfb-run); a fixture that
// extends SetUp returns at once when IsSkipped().
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "platform/desktop/DesktopFrontEnd.h"
#include "platform/desktop/GlRenderer.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace qv::test {

class WindowPictures : public DesktopTest {
  protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (the test command runs these under xvfb-run)";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DesktopTest::SetUp();
        desktop::DesktopOptions o;
        o.vsync = false;
        front_ = desktop::MakeDesktopFrontEnd(o, std::make_unique<desktop::StoredDesktopSettings>());
        front_->Open();
    }
    void TearDown() override {
        if (!HaveDisplay()) return;
        DesktopTest::TearDown();  // the scene goes before the window that drew it
        front_.reset();
    }

    /// The window's drawable size in pixels.
    Vec2 Screen() const {
        const PixelSize size = front_->DrawableSize();
        return {static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    /// `frame` drawn, shown and read back.
    FrameImage Draw(const FrameDescription& frame) {
        front_->Renderer().Submit(frame);
        front_->Present();
        FrameImage picture;
        EXPECT_TRUE(front_->Capture(picture));
        return picture;
    }
    /// The scene as it stands, gathered for the window and drawn.
    FrameImage Look() { return Draw(RenderSystem::Gather(Screen())); }

    std::unique_ptr<desktop::DesktopFrontEnd> front_;
};

}  // namespace qv::test
