#include "localisation/GTXTStorage.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Error.h"
#include "localisation/GTXTCodec.h"

namespace g::txt {
namespace {

// The first TAB or LF in [p, end), or end. Without SSE2, eight bytes at a time: a byte equal to
// the delimiter XORs to zero, and the lowest zero byte of a word is found exactly by the borrow
// trick (any false hits lie above a true one).
const char* NextDelimiter(const char* p, const char* end) {
#if defined(__SSE2__)
    // Sixteen bytes a step where SSE2 is there (every x86-64).
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i lfs = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, tabs), _mm_cmpeq_epi8(block, lfs)));
        if (hits != 0) return p + std::countr_zero(static_cast<unsigned>(hits));
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL;
        constexpr uint64_t kHigh = 0x8080808080808080ULL;
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t tab = word ^ (kOnes * '\t');
            const uint64_t lf = word ^ (kOnes * '\n');
            const uint64_t hits = (((tab - kOnes) & ~tab) | ((lf - kOnes) & ~lf)) & kHigh;
            if (hits != 0) return p + std::countr_zero(hits) / 8;
            p += 8;
        }
    }
    while (p < end && *p != '\t' && *p != '\n') ++p;
    return p;
}

}  // namespace

void GTXTStorage::ReadTXT(const std::filesystem::path& path, GTXTStorage& storage, const GTXT& gtxt,
                          const ReadRowExecuter& executer) {
    const std::vector<uint8_t> fileData = GTXTCodec::ReadFile(path);
    ReadTXT(fileData, storage, gtxt, executer, path.string());
}

void GTXTStorage::ReadTXT(std::span<const uint8_t> fileData, GTXTStorage& storage, const GTXT& gtxt,
                          const ReadRowExecuter& executer, std::string_view tableName) {
    const std::vector<uint8_t> payload = GTXTCodec::Unpack(fileData, tableName);
    // UTF-8 bytes are the game's text form: the payload is used as it is, without a copy.
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    storage.TxtComplete(ParseRows(text, gtxt, executer, tableName));
}

std::vector<std::unique_ptr<GTXT>> GTXTStorage::ParseRows(std::string_view text, const GTXT& gtxt,
                                                          const ReadRowExecuter& executer,
                                                          std::string_view tableName) {
    std::vector<std::unique_ptr<GTXT>> rows;
    std::vector<std::string_view> fieldsName;
    std::vector<std::string_view> fields;
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* fieldStart = p;
    std::size_t lineIndex = 0;
    // One pass over the text: each TAB ends a field, each LF ends a field and its line.
    for (;;) {
        const char* d = NextDelimiter(p, end);
        fields.emplace_back(fieldStart, static_cast<std::size_t>(d - fieldStart));
        const bool last = d == end;
        if (!last && *d == '\t') {
            p = fieldStart = d + 1;
            continue;
        }
        // An empty last line (the text ends with LF, or is empty) is no line at all.
        if (last && fields.size() == 1 && fields[0].empty()) break;
        if (lineIndex == 0) {
            fieldsName = fields;
        } else {
            std::unique_ptr<GTXT> row = gtxt.Clone();
            try {
                executer(*row, fieldsName, fields);
            } catch (const qv::Error& e) {
                throw qv::Error("Text table " + std::string(tableName) + ", line " +
                                std::to_string(lineIndex + 1) + ": " + e.what());
            }
            rows.push_back(std::move(row));
        }
        if (last) break;
        fields.clear();
        ++lineIndex;
        p = fieldStart = d + 1;
    }
    return rows;
}

}  // namespace g::txt
