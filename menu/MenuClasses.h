#pragma once
/// Registers the main menu's classes. A second call on the same registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterMenuClasses(qv::ClassRegistry& r);
