#pragma once
/// Registers the interface classes (UiElement, Button2D, Button2DVector, ScreenOwner and the
/// localised labels) and the canvas classes they use. Safe to call any number of times.
void RegisterInterfaceClasses();
