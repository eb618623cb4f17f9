#pragma once
/// The registered description of a C++ component class, set by ClassRegistry::Register<T>.
namespace qv {
struct ClassDesc;
template <class T>
inline const ClassDesc* classDescOf = nullptr;
}  // namespace qv
