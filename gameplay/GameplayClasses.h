#pragma once
/// Registers the run's classes: the knight, volumes, checkpoints, level flow and enemies. A second call on
/// the same registry does nothing.
namespace qv {
class ClassRegistry;
}

void RegisterGameplayClasses(qv::ClassRegistry& r);
