/*
 * Keeps two independent offsets over one shared byte array. A write gets its room from Reserve,
 * which falls back to Grow when the storage is too small, and writeOffset advances only after the
 * bytes are copied. A read goes through Peek, which throws before readOffset moves. SkipRead and
 * SkipWrite move the offsets unchecked, so a bad position surfaces at the next access or in
 * GetCopy. Errors leave through Fail as a UtilsError that names the operation.
 */
#include "utils/GByteBuf.h"

#include <cstring>
#include <limits>
#include <string>

#include "utils/UtilsError.h"

namespace g::utils {

namespace {

// The length field is a signed short whose negative range is taken by the absent marker -1, so
// lengths stop here and not at 65535.
constexpr int32_t kMaxStringBytes = std::numeric_limits<int16_t>::max();  // 32767

/// Wrap-around 32-bit addition, as the positions of the original do (no overflow check there),
/// without signed-overflow UB.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Capacity(const std::vector<uint8_t>& v) {
    return static_cast<int32_t>(v.size());
}

[[noreturn, gnu::cold, gnu::noinline]] void Fail(const std::string& what) {
    throw UtilsError("GByteBuf::" + what);
}

}  // namespace

GByteBuf::GByteBuf() {
    // Assigned in the body because bytes is declared before autoLength: in an initialiser list it
    // would read autoLength before that has its value.
    bytes = std::make_shared<std::vector<uint8_t>>(autoLength);
}

GByteBuf::GByteBuf(int32_t length) {
    // Must come before the cast to size_t, which would turn -1 into an enormous size.
    if (length < 0) Fail("GByteBuf: negative length " + std::to_string(length));
    bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(length));
}

GByteBuf::GByteBuf(std::shared_ptr<std::vector<uint8_t>> btyes) : bytes(std::move(btyes)) {
    if (!bytes) Fail("GByteBuf: the array is null");
    if (bytes->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Fail("GByteBuf: an array of " + std::to_string(bytes->size()) +
             " bytes is longer than a 32-bit position can address");
    }
    // The whole array counts as written, so a write appends after it: WriteInt on a 10-byte array
    // grows to 2 * (10 + 4) = 28 bytes.
    writeOffset = Capacity(*bytes);
}

void GByteBuf::Clear() {
    writeOffset = 0;
    readOffset = 0;
    marReadOffset = 0;
}

int32_t GByteBuf::ReadableBytes() const {
    // Unsigned subtraction wraps without undefined behaviour; write offset 4 and read offset 10
    // give -6.
    return static_cast<int32_t>(static_cast<uint32_t>(writeOffset) - static_cast<uint32_t>(readOffset));
}

void GByteBuf::SkipRead(int32_t num) {
    readOffset = WrapAdd(readOffset, num);
}

void GByteBuf::SkipWrite(int32_t num) {
    // Bytes skipped over keep their content, or are zero where a later growth adds them.
    writeOffset = WrapAdd(writeOffset, num);
}

// ----------------------------------------------------------------------------- storage access --

uint8_t* GByteBuf::Grow(int32_t n, const char* op) {
    if (writeOffset < 0) {
        Fail(std::string(op) + ": write offset " + std::to_string(writeOffset) +
             " is before the start of the storage");
    }
    // Twice the size needed, not twice the old capacity (128 + 100 written + 50 -> 300).
    const int64_t grown = 2 * (static_cast<int64_t>(writeOffset) + n);
    // The sum is 64-bit, so it cannot wrap before this test. The largest need that passes is
    // 1073741823 bytes, which grows to 2147483646.
    if (grown > std::numeric_limits<int32_t>::max()) {
        Fail(std::string(op) + ": growing to " + std::to_string(grown) +
             " bytes passes the 32-bit capacity limit");
    }
    // Built completely before bytes is replaced, so a failed allocation leaves the buffer as it
    // was.
    auto larger = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(grown));
    // Copies the whole old storage, not just up to writeOffset, since reads may go beyond the
    // written data.
    if (!bytes->empty()) std::memcpy(larger->data(), bytes->data(), bytes->size());
    bytes = std::move(larger);
    return bytes->data() + writeOffset;
}

void GByteBuf::FailRead(const char* op, int32_t n) const {
    Fail(std::string(op) + ": " + std::to_string(n) + " byte(s) at read offset " +
         std::to_string(readOffset) + " run past the " + std::to_string(bytes->size()) + "-byte storage");
}

// ------------------------------------------------------------------------------------ writing --

void GByteBuf::WriteString(const std::optional<std::string>& s) {
    if (!s) {
        WriteShort(-1);
        return;
    }
    // Tested before the length goes out, so an oversized string leaves no stray length field
    // behind.
    if (s->size() > static_cast<size_t>(kMaxStringBytes)) {
        Fail("WriteString: a string of " + std::to_string(s->size()) +
             " UTF-8 bytes does not fit the 16-bit length field (at most " + std::to_string(kMaxStringBytes) +
             "); nothing was written");
    }
    const auto n = static_cast<int32_t>(s->size());
    // Two appends, length then text: the growth after the length short may differ
    // from that of one append of 2 + n bytes.
    WriteShort(static_cast<int16_t>(n));
    if (n == 0) return;
    // Reserve may replace the storage, so its pointer is used at once and not kept. In big-endian
    // order "abc" becomes 00 03 61 62 63.
    std::memcpy(Reserve(n, "WriteString"), s->data(), static_cast<size_t>(n));
    writeOffset += n;
}

void GByteBuf::WriteBytes(const std::vector<uint8_t>& b) {
    if (b.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Fail("WriteBytes: an array of " + std::to_string(b.size()) + " bytes is too long");
    }
    WriteBytes(b, 0, static_cast<int32_t>(b.size()));
}

void GByteBuf::WriteBytes(const std::vector<uint8_t>& b, int32_t offset, int32_t length) {
    // The 64-bit sum keeps a large offset plus length from wrapping past the test. For a 4-byte
    // array, offset 4 with length 0 passes and offset 3 with length 2 fails.
    if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(b.size())) {
        Fail("WriteBytes: range offset " + std::to_string(offset) + " length " + std::to_string(length) +
             " lies outside the " + std::to_string(b.size()) + "-byte array");
    }
    uint8_t* dst = Reserve(length, "WriteBytes");
    if (length > 0) std::memcpy(dst, b.data() + offset, static_cast<size_t>(length));
    writeOffset += length;
}

void GByteBuf::WriteSBytes(const std::vector<int8_t>& b) {
    if (b.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Fail("WriteSBytes: an array of " + std::to_string(b.size()) + " bytes is too long");
    }
    const auto n = static_cast<int32_t>(b.size());
    uint8_t* dst = Reserve(n, "WriteSBytes");
    // Same bit pattern: int8_t and uint8_t share their object representation.
    if (n > 0) std::memcpy(dst, b.data(), static_cast<size_t>(n));
    writeOffset += n;
}

// ------------------------------------------------------------------------------------ reading --

std::optional<std::string> GByteBuf::ReadString() {
    // The cast to signed turns the stored FF FF into -1, the absent marker.
    const int16_t n = static_cast<int16_t>(ReadUnsigned<uint16_t>("ReadString"));
    if (n == -1) return std::nullopt;
    if (n < -1) {
        Fail("ReadString: invalid length " + std::to_string(n) + " at read offset " +
             std::to_string(readOffset - 2));
    }
    const char* src = reinterpret_cast<const char*>(Peek(n, "ReadString"));
    std::string text(src, static_cast<size_t>(n));
    readOffset += n;
    return text;
}

std::vector<uint8_t> GByteBuf::ReadBytes(int32_t bytesNum) {
    // Peek tests only the upper end, so a negative count would pass it and form a reversed range.
    if (bytesNum < 0) Fail("ReadBytes: negative count " + std::to_string(bytesNum));
    const uint8_t* src = Peek(bytesNum, "ReadBytes");
    std::vector<uint8_t> out(src, src + bytesNum);
    readOffset += bytesNum;
    return out;
}

std::vector<int8_t> GByteBuf::ReadSBytes(int32_t bytesNum) {
    if (bytesNum < 0) Fail("ReadSBytes: negative count " + std::to_string(bytesNum));
    const uint8_t* src = Peek(bytesNum, "ReadSBytes");
    std::vector<int8_t> out(static_cast<size_t>(bytesNum));
    if (bytesNum > 0) std::memcpy(out.data(), src, static_cast<size_t>(bytesNum));
    readOffset += bytesNum;
    return out;
}

// ------------------------------------------------------------------------------------ results --

std::vector<uint8_t> GByteBuf::GetCopy() const {
    // SkipWrite can leave the offset negative or beyond the storage until the next write.
    if (writeOffset < 0 || writeOffset > Capacity(*bytes)) {
        Fail("GetCopy: write offset " + std::to_string(writeOffset) + " lies outside the " +
             std::to_string(bytes->size()) + "-byte storage");
    }
    return std::vector<uint8_t>(bytes->begin(), bytes->begin() + writeOffset);
}

}  // namespace g::utils
