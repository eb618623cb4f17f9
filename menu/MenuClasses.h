#pragma once
/// Registers the main menu's classes (Menu2D, the rate and more-games badges) and lends the
/// settings record VarnokGlobals, which sits below this library, the two things it needs from
/// it: the menu on its object and the profile load. A second call on the same registry does
/// nothing.
namespace qv {
class ClassRegistry;
}

void RegisterMenuClasses(qv::ClassRegistry& r);
