#pragma once
/// Registers the interface classes: UiElement, Button2D, Button2DVector, ScreenOwner, InGameScript,
/// Keyboard, UploadWindow. A second call on the same registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterInterfaceClasses(qv::ClassRegistry& r);
