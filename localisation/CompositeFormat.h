#pragma once
/// Composite formatting as .NET's String.Format does it, for the texts of the localisation tables:
/// `{n}`, `{n,width}` (negative width = left-aligned), `{n:format}`, `{n,width:format}`, and `{{` /
/// `}}` for literal braces. Integers take the standard formats D, N, F, X and G with an optional
/// precision (invariant culture: ',' groups, '.' separates decimals); text arguments ignore the
/// format. Width counts code points. A malformed text (an unmatched brace, a bad placeholder), an
/// index beyond the arguments or an unknown integer format throws `qv::Error`.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// One argument of a composite format: an integer or a text (UTF-8).
using FormatArg = std::variant<std::int64_t, std::string>;
/// An argument list. Note for `GTXTStorageLoc::Get`: pass `FormatArgs{}` for an empty list.
using FormatArgs = std::vector<FormatArg>;

class CompositeFormat {
  public:
    /// `format` with every placeholder replaced by its argument and doubled braces undoubled.
    static std::string Format(std::string_view format, std::span<const FormatArg> args);

    /// The argument indices the placeholders of `format` use, ascending, each once. Throws on a
    /// malformed `format` (the argument count is not checked).
    static std::vector<int> Placeholders(std::string_view format);

    /// Limits past which an index, a width or a precision is a format error (they would only
    /// allocate absurd amounts).
    static constexpr int kMaxIndex = 999999;
    static constexpr int kMaxWidth = 999999;
    static constexpr int kMaxPrecision = 99;
};
