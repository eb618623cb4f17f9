/*
 * Builds the error for a service that is not installed, naming its type readably where demangling
 * succeeds.
 */
#include "engine/Service.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/Error.h"

namespace qv::detail {

void ThrowNoService(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && readable ? readable : type.name();
    // Freed only after the copy above; null is fine here.
    std::free(readable);
    throw Error("no " + name + " is installed (Service<" + name + ">::Install comes first)");
}

}  // namespace qv::detail
