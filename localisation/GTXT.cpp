/*
 * Copies through the copy constructor, giving a plain GTXT unless overridden.
 */
#include "localisation/GTXT.h"

namespace g::txt {

std::unique_ptr<GTXT> GTXT::Clone() const {
    return std::make_unique<GTXT>(*this);
}

}  // namespace g::txt
