// The advert configuration reply's reader over arbitrary bytes: it must never throw or crash,
// a usable reply must carry values that read back, and the log quote stays short and free of
// control bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/AdConfigReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const AdConfigReply r = AdConfigReply::Read(body);
    if (r.kind == AdConfigReply::Kind::Invalid && r.failure.empty()) std::abort();
    if (r.kind != AdConfigReply::Kind::Invalid && !r.failure.empty()) std::abort();
    if (r.kind == AdConfigReply::Kind::Thresholds && r.code != 0) std::abort();
    const std::string quote = AdConfigReply::Quote(body);
    if (quote.size() > 200 * 4 + 3) std::abort();
    for (char c : quote) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) std::abort();
    }
    return 0;
}
