#pragma once
/// The one exception type of the engine and the game. Thrown for a missing object, resource or
/// table, bad data, or misuse; the engine catches it at the hook boundary, logs it and goes on.
#include <stdexcept>
#include <string>

namespace qv {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace qv
