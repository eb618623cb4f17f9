// Fuzzes the text-table reader. Each input is read twice: as a whole table file (mask bytes and
// gzip member: the unmasking and decompression paths), and as the payload of a valid table (the
// line, field, row and formatting paths, which gzip would otherwise keep the fuzzer away from).
// A bad input must end in qv::Error; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Error.h"
#include "localisation/CompositeFormat.h"
#include "localisation/GTXTCodec.h"
#include "localisation/GTXTStorage.h"
#include "localisation/TXTFactory.h"

namespace {

using g::txt::TXTFactory;

class FormattingStorage : public g::txt::GTXTStorage {
  public:
    void TxtComplete(std::vector<std::unique_ptr<g::txt::GTXT>> dataList) override {
        const FormatArgs args{int64_t{-1234567}, std::string("\xE5\xA3\xAB"), int64_t{7}};
        for (const auto& row : dataList) {
            const auto& loc = static_cast<const TXTFactory::TXTloc&>(*row);
            try {
                CompositeFormat::Format(loc.val, args);
                CompositeFormat::Placeholders(loc.val);
            } catch (const qv::Error&) {
                // a malformed text is the caller's error, not a fault
            }
        }
    }
};

void Read(std::span<const uint8_t> file) {
    FormattingStorage storage;
    try {
        TXTFactory::ReadBytes(file, "fuzz", storage, TXTFactory::TXTloc{});
    } catch (const qv::Error&) {
        // a damaged table is reported, never a crash
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    Read(input);
    if (size <= 64 * 1024) Read(g::txt::GTXTCodec::Pack(input, 0x80, 0x7F));
    return 0;
}
