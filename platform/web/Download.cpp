#include "platform/web/Download.h"

#include <emscripten.h>

namespace qv::web {
namespace {

// clang-format off
EM_JS(void, OfferDownload, (const char* name, const uint8_t* bytes, int size, const char* type), {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: UTF8ToString(type) });
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser has its copy once the click is handled.
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
});
// clang-format on

}  // namespace

void Download(const std::string& name, const std::vector<uint8_t>& bytes, const std::string& type) {
    OfferDownload(name.c_str(), bytes.data(), static_cast<int>(bytes.size()), type.c_str());
}

}  // namespace qv::web
