#pragma once
/// Utf8Text: the few text operations the on-screen keyboard needs, counted in code points so a
/// cut or a delete never splits an accented or Chinese letter. Case changes use ICU's root
/// locale, so a name types the same under every system language (no Turkish dotless i).
/// Every result is well-formed UTF-8: ill-formed input bytes come out as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

class Utf8Text {
  public:
    static std::string Lower(std::string_view text);
    static std::string Upper(std::string_view text);
    /// Code points in `text` (each ill-formed stretch counts as one, as engine/Utf8.h decodes it).
    static std::size_t CodePoints(std::string_view text);
    /// The first `count` code points of `text` (all of it when shorter).
    static std::string Head(std::string_view text, std::size_t count);
    /// `text` without its last code point; empty stays empty.
    static std::string DropLast(std::string_view text);
};
