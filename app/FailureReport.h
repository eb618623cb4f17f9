#pragma once
/// The error line that ends a run. A player who started the game from the desktop menu sees no
/// standard error, so a window run shows the same line in a message box too.
#include <ostream>
#include <string_view>

namespace qv {

/// ErrorLine, and for a `window` run the message box with the same line.
void ReportRunFailure(std::ostream& err, std::string_view text, bool window);

}  // namespace qv
