/*
 * Prints and logs the error line first, then rebuilds the same text for the box.
 */
#include "app/FailureReport.h"

#include <string>

#include "app/CommandLine.h"
#include "app/WindowModule.h"
#include "engine/OutsideText.h"

namespace qv {

void ReportRunFailure(std::ostream& err, std::string_view text, bool window) {
    ErrorLine(err, text);
    if (window) ShowWindowErrorBox("quorvel: " + Printable(text));
}

}  // namespace qv
