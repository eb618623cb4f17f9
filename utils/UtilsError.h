#pragma once
/// The one exception type of the utility library (`g::utils`). Thrown for misuse (a bad argument,
/// a read past the end of a buffer's storage, a string too long for its length field). The
/// utility library does not depend on the engine, so this is not `qv::Error`; catch
/// `std::runtime_error` (or `std::exception`) to handle both.
#include <stdexcept>
#include <string>

namespace g::utils {

class UtilsError : public std::runtime_error {
  public:
    explicit UtilsError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace g::utils
