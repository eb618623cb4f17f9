#include "app/FailureReport.h"

#include <string>

#include "app/CommandLine.h"
#include "engine/OutsideText.h"
#include "platform/desktop/DesktopFrontEnd.h"

namespace qv {

void ReportRunFailure(std::ostream& err, std::string_view text, bool window) {
    ErrorLine(err, text);
    if (window) desktop::ShowErrorBox("quorvel: " + Printable(text));
}

}  // namespace qv
