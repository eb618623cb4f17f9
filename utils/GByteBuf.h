#pragma once
/// GByteBuf: a growable byte buffer with separate read and write positions, for
/// building and parsing byte messages of typed values in either byte order (big-endian unless
/// told otherwise). Not thread-safe; one owner at a time.
///
/// Storage is shared, not owned by value: the buffer built over a caller's array writes into that
/// very array until it grows, and `GetBytes` hands out the storage itself. The caller may keep
/// either alive as long as it likes; after a growth the buffer moves to a new array and the old
/// one is left as it was.
///
/// Strings are UTF-8 `std::string`s: `WriteString` writes their bytes as they are and `ReadString`
/// returns the bytes it finds as they are (no validation, no replacement characters).
///
/// Every error is a thrown `UtilsError`; a failed read leaves `readOffset` where it was (except
/// `ReadString`, see there), a failed write writes nothing.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace g::utils {

class GByteBuf {
  public:
    /// Capacity `autoLength` (128), all positions 0, big-endian.
    GByteBuf();
    /// Capacity `length` (>= 0, else an error), all positions 0, big-endian.
    explicit GByteBuf(int32_t length);
    /// Uses `btyes` itself as storage (no copy) until the first growth: `writeOffset` = its
    /// length, `readOffset` 0, big-endian. For reading a received message. Null is an error, and
    /// so is an array longer than a 32-bit count can hold.
    explicit GByteBuf(std::shared_ptr<std::vector<uint8_t>> btyes);

    /// Copying would make two buffers write into one storage; move instead. A moved-from buffer
    /// may only be assigned to or destroyed.
    GByteBuf(const GByteBuf&) = delete;
    GByteBuf& operator=(const GByteBuf&) = delete;
    GByteBuf(GByteBuf&&) noexcept = default;
    GByteBuf& operator=(GByteBuf&&) noexcept = default;
    ~GByteBuf() = default;

    // --- positions and state ---------------------------------------------------------------
    bool IsBigEndian() const { return isBigEndian; }
    /// Byte order of the multi-byte values written or read from now on (true = most significant
    /// byte first). Read at each call, so it may change between values.
    void SetBigEndian(bool val) { isBigEndian = val; }
    /// Sets `writeOffset`, `readOffset` and `marReadOffset` to 0; capacity and content stay.
    void Clear();
    void MarkReadOffset() { marReadOffset = readOffset; }
    void ResetReadOffset() { readOffset = marReadOffset; }
    /// `writeOffset` - `readOffset` (negative when reads ran ahead of the written data).
    int32_t ReadableBytes() const;
    int32_t ReadOffset() const { return readOffset; }
    int32_t WriteOffset() const { return writeOffset; }
    /// Adds `num` (may be negative) to `readOffset`; nothing is checked until the next read.
    void SkipRead(int32_t num);
    /// Adds `num` (may be negative) to `writeOffset`; no growth, nothing written, nothing checked
    /// until the next write.
    void SkipWrite(int32_t num);

    // --- writing: each appends at writeOffset (growing the storage to twice the size needed
    // when it is too small) and advances writeOffset by the bytes written ----------------------
    void WriteBool(bool b);
    /// The unsigned and the signed byte overloads: pass a uint8_t or an int8_t (a
    /// plain int literal is ambiguous on purpose, since the two differ for negative values).
    void WriteByte(uint8_t b);
    void WriteByte(int8_t b);
    void WriteShort(int16_t s);
    void WriteInt(int32_t i);
    void WriteLong(int64_t i);
    void WriteFloat(float f);
    void WriteDouble(double lf);
    /// Absent: the short -1. Otherwise the byte count as a short, then the bytes. A string of
    /// more than 32767 bytes does not fit the length field: an error, and nothing is written.
    void WriteString(const std::optional<std::string>& s);
    void WriteBytes(const std::vector<uint8_t>& b);
    /// The `length` bytes of `b` starting at `offset`; a range outside `b` is an error.
    void WriteBytes(const std::vector<uint8_t>& b, int32_t offset, int32_t length);
    void WriteSBytes(const std::vector<int8_t>& b);

    // --- reading: each reads at readOffset and advances it by the bytes read. Reads are checked
    // against the storage, not writeOffset: bytes past the written data but inside the storage
    // are returned as they are (zeros, or old content after Clear). A value that would run past
    // the end of the storage is an error, raised before readOffset moves for that value ---------
    uint8_t ReadByte();
    /// True only for the byte 1.
    bool ReadBool();
    int16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    /// Reads the short length n: -1 gives absent, below -1 is an error, else the next n bytes.
    /// The two length bytes stay consumed when the error is about the length or the text bytes.
    std::optional<std::string> ReadString();
    /// A new array with the next `bytesNum` (>= 0) bytes.
    std::vector<uint8_t> ReadBytes(int32_t bytesNum);
    std::vector<int8_t> ReadSBytes(int32_t bytesNum);

    // --- results ------------------------------------------------------------------------------
    /// The storage itself, capacity-sized and shared with the buffer; after a later growth the
    /// buffer no longer writes into it.
    std::shared_ptr<std::vector<uint8_t>> GetBytes() const { return bytes; }
    /// A new array holding exactly the first `writeOffset` bytes.
    std::vector<uint8_t> GetCopy() const;

  private:
    /// Makes room for `n` bytes at `writeOffset` (the growth rule) and returns where they go;
    /// the caller copies them and then advances `writeOffset`.
    uint8_t* Reserve(int32_t n, const char* op);
    /// The slow path of `Reserve`: refuses a negative `writeOffset`, else grows.
    [[gnu::noinline]] uint8_t* Grow(int32_t n, const char* op);
    /// Where the next `n` bytes to read start; an error when they run past the storage.
    const uint8_t* Peek(int32_t n, const char* op) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailRead(const char* op, int32_t n) const;
    template <typename U>
    void WriteUnsigned(U v, const char* op);
    template <typename U>
    U ReadUnsigned(const char* op);

    std::shared_ptr<std::vector<uint8_t>> bytes;
    int32_t autoLength = 128;
    int32_t writeOffset = 0;
    int32_t readOffset = 0;
    int32_t marReadOffset = 0;
    bool isBigEndian = true;
};

// --- inline definitions: the per-value hot paths, here so that callers' loops inline them ---

namespace detail {
/// `v` with its bytes in the order asked for (true = most significant first), on any host.
template <typename U>
U ToByteOrder(U v, bool bigEndian) {
    if ((std::endian::native == std::endian::little) != bigEndian) return v;
    if constexpr (sizeof(U) == 1) {
        return v;
    } else if constexpr (sizeof(U) == 2) {
        return __builtin_bswap16(v);
    } else if constexpr (sizeof(U) == 4) {
        return __builtin_bswap32(v);
    } else {
        static_assert(sizeof(U) == 8);
        return __builtin_bswap64(v);
    }
}
}  // namespace detail

inline uint8_t* GByteBuf::Reserve(int32_t n, const char* op) {
    std::vector<uint8_t>& storage = *bytes;
    if (writeOffset >= 0 && static_cast<int64_t>(writeOffset) + n <= static_cast<int64_t>(storage.size())) {
        return storage.data() + writeOffset;  // the common case: it fits
    }
    return Grow(n, op);
}

inline const uint8_t* GByteBuf::Peek(int32_t n, const char* op) const {
    const std::vector<uint8_t>& storage = *bytes;
    // The storage's size is read at each call: a holder of GetBytes() may have resized it.
    if (readOffset < 0 || static_cast<int64_t>(readOffset) + n > static_cast<int64_t>(storage.size())) {
        FailRead(op, n);
    }
    return storage.data() + readOffset;
}

template <typename U>
inline void GByteBuf::WriteUnsigned(U v, const char* op) {
    const U ordered = detail::ToByteOrder(v, isBigEndian);
    std::memcpy(Reserve(sizeof(U), op), &ordered, sizeof(U));
    writeOffset += static_cast<int32_t>(sizeof(U));
}

template <typename U>
inline U GByteBuf::ReadUnsigned(const char* op) {
    U v;
    std::memcpy(&v, Peek(sizeof(U), op), sizeof(U));
    readOffset += static_cast<int32_t>(sizeof(U));
    return detail::ToByteOrder(v, isBigEndian);
}

inline void GByteBuf::WriteBool(bool b) {
    WriteUnsigned(static_cast<uint8_t>(b ? 1 : 0), "WriteBool");
}
inline void GByteBuf::WriteByte(uint8_t b) {
    WriteUnsigned(b, "WriteByte");
}
inline void GByteBuf::WriteByte(int8_t b) {
    WriteUnsigned(static_cast<uint8_t>(b), "WriteByte");
}
inline void GByteBuf::WriteShort(int16_t s) {
    WriteUnsigned(static_cast<uint16_t>(s), "WriteShort");
}
inline void GByteBuf::WriteInt(int32_t i) {
    WriteUnsigned(static_cast<uint32_t>(i), "WriteInt");
}
inline void GByteBuf::WriteLong(int64_t i) {
    WriteUnsigned(static_cast<uint64_t>(i), "WriteLong");
}
inline void GByteBuf::WriteFloat(float f) {
    WriteUnsigned(std::bit_cast<uint32_t>(f), "WriteFloat");
}
inline void GByteBuf::WriteDouble(double lf) {
    WriteUnsigned(std::bit_cast<uint64_t>(lf), "WriteDouble");
}

inline uint8_t GByteBuf::ReadByte() {
    return ReadUnsigned<uint8_t>("ReadByte");
}
inline bool GByteBuf::ReadBool() {
    return ReadUnsigned<uint8_t>("ReadBool") == 1;
}
inline int16_t GByteBuf::ReadShort() {
    return static_cast<int16_t>(ReadUnsigned<uint16_t>("ReadShort"));
}
inline int32_t GByteBuf::ReadInt() {
    return static_cast<int32_t>(ReadUnsigned<uint32_t>("ReadInt"));
}
inline int64_t GByteBuf::ReadLong() {
    return static_cast<int64_t>(ReadUnsigned<uint64_t>("ReadLong"));
}
inline float GByteBuf::ReadFloat() {
    return std::bit_cast<float>(ReadUnsigned<uint32_t>("ReadFloat"));
}
inline double GByteBuf::ReadDouble() {
    return std::bit_cast<double>(ReadUnsigned<uint64_t>("ReadDouble"));
}

}  // namespace g::utils
