#pragma once
/// The game window lives in a module of its own (quorvel-desktop.so, from platform/desktop/),
/// loaded only when a run asks for a window: a headless run never maps SDL, GL or the sound
/// libraries. A program that links the desktop library (the window tests, the benchmarks) makes
/// its window from that instead.
#include <memory>
#include <string>

#include "platform/desktop/DesktopFrontEnd.h"

namespace qv {

/// A window front end, not yet open. Throws qv::Error naming the module and why it cannot be
/// loaded (not beside the program, or a library it needs is missing).
std::unique_ptr<desktop::DesktopFrontEnd> MakeWindowFrontEnd(const desktop::DesktopOptions& options);

/// The window module's message box with `line`; nothing when the module cannot be loaded (the
/// line is on standard error all the same).
void ShowWindowErrorBox(const std::string& line) noexcept;

}  // namespace qv
