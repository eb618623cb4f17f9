#pragma once
/// The advert configuration server's reply, read and checked before anything is stored: a JSON
/// object whose "code" is a whole number in int range; when it is 0, "data" is an object holding
/// "showAdBar", "showInterstitial" and "noAdCount", each a whole number in int range (not a
/// float such as 5.0, not true, not beyond int). Anything else is a reply to ignore.
#include <cstddef>
#include <string>
#include <string_view>

struct AdConfigReply {
    enum class Kind {
        Thresholds,  ///< "code" 0 and the three values
        OtherCode,   ///< a valid "code" other than 0: the server has nothing for us
        Invalid,     ///< not usable; `failure` says why
    };
    Kind kind = Kind::Invalid;
    int code = 0;
    int showAdBar = 0;
    int showInterstitial = 0;
    int noAdCount = 0;
    std::string failure;

    /// Never throws, whatever the bytes.
    static AdConfigReply Read(std::string_view body);
    /// `body` for a log line: at most `maxBytes` bytes, control bytes and backslashes written as
    /// escapes (\n, \t, \xNN, \\), "..." when cut.
    static std::string Quote(std::string_view body, size_t maxBytes = 200);
};
