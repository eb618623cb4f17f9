#pragma once
/// ReadRowExecuter: the row callback of the text-table reader. It copies the fields of one data
/// line into one row object (a fresh clone of the template row).
#include <functional>
#include <span>
#include <string_view>

#include "localisation/GTXT.h"

namespace g::txt {

/// `row`: the row to fill; `fieldsName`: the header's field names; `data`: the fields of the
/// current line. The views point into the table's text and are valid only during the call, so a
/// callback copies what it keeps. A callback rejects a line by throwing `qv::Error`; the reader
/// adds the table and the line number.
using ReadRowExecuter = std::function<void(GTXT& row, std::span<const std::string_view> fieldsName,
                                           std::span<const std::string_view> data)>;

}  // namespace g::txt
