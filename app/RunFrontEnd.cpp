/*
 * Makes one of two front ends and passes calls on to it. One pointer owns whichever kind was made;
 * a second, plain one is set only for the window, and its being null is how a headless run refuses
 * picture times. Saving a picture works through the common interface.
 */
#include "app/RunFrontEnd.h"

#include "app/CommandLine.h"
#include "app/WindowModule.h"
#include "engine/Error.h"
#include "platform/PngFile.h"

namespace qv {

RunFrontEnd::RunFrontEnd(const HeadlessOptions& run) : frontEnd_(std::make_unique<HeadlessFrontEnd>(run)) {}

RunFrontEnd::RunFrontEnd(const WindowChoice& choice) {
    desktop::DesktopOptions window;
    if (!choice.size.empty()) ParseWindowSize(choice.size, window.width, window.height);
    window.fullscreen = choice.fullscreen;
    window.frames = choice.frames;
    window.debugLines = choice.debugLines;
    window.timeFrames = choice.timeFrames;
    if (window.timeFrames) window.vsync = false;  // a frame's own cost, not the wait for the display
    auto made = MakeWindowFrontEnd(window);
    // Taken before the move below empties made; it owns nothing and lives as long as frontEnd_
    // keeps the object.
    window_ = made.get();
    frontEnd_ = std::move(made);
}

RunFrontEnd::~RunFrontEnd() = default;

void RunFrontEnd::Open() {
    try {
        // Only NoDisplay is reworded; any other exception passes through unchanged.
        frontEnd_->Open();
    } catch (const desktop::NoDisplay& e) {
        throw Error(std::string("no display to open the game window on (") + e.what() +
                    "); run it without a window: quorvel --headless");
    }
}

void RunFrontEnd::WriteFrameTimes(const std::string& file) const {
    if (!window_) throw Error("only the game window times its pictures");
    window_->WriteFrameTimes(file);
}

void RunFrontEnd::SaveCapture(const std::string& file) const {
    FrameImage picture;
    if (!frontEnd_->Capture(picture)) throw Error(file + ": no picture was presented");
    PngFile::Save(file, picture);
}

}  // namespace qv
