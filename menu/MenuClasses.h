#pragma once
/// Registers the main menu's classes (Menu2D, the rate and more-games badges, the screenshot).
/// A second call on the same registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterMenuClasses(qv::ClassRegistry& r);
