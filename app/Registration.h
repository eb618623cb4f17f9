#pragma once
/// Where every library's classes join the program, in dependency order.

namespace qv {

class ClassRegistry;

/// Registers the engine areas' classes, then each game library's. A second call does nothing.
void RegisterAllClasses(ClassRegistry& registry);

}  // namespace qv
