#pragma once
/// GTXT: base of a text-table row. A row class derives from it and adds its fields; the reader
/// makes every row of a table as a `Clone` of a template row, so values preset in the template
/// reach every row.
#include <memory>

namespace g::txt {

class GTXT {
  public:
    GTXT() = default;
    GTXT(const GTXT&) = default;
    GTXT& operator=(const GTXT&) = default;
    virtual ~GTXT() = default;

    /// A new object of the same class whose fields hold the same values (a shallow copy).
    /// Every derived row class overrides it.
    virtual std::unique_ptr<GTXT> Clone() const;
};

}  // namespace g::txt
