// The byte buffer's reads over outside bytes: the first byte chooses the byte order and a script
// of reads; the rest is the message. Every read must either return a value or raise the
// library's error, never read outside the storage.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "utils/GByteBuf.h"
#include "utils/UtilsError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t script = data[0];
    auto bytes = std::make_shared<std::vector<uint8_t>>(data + 1, data + size);
    g::utils::GByteBuf buf(bytes);
    buf.SetBigEndian((script & 1) != 0);
    for (size_t step = 0; step < 64; ++step) {
        const unsigned op = (script + step * 7 + (step < bytes->size() ? (*bytes)[step] : 0)) % 11;
        try {
            switch (op) {
                case 0:
                    buf.ReadByte();
                    break;
                case 1:
                    buf.ReadBool();
                    break;
                case 2:
                    buf.ReadShort();
                    break;
                case 3:
                    buf.ReadInt();
                    break;
                case 4:
                    buf.ReadLong();
                    break;
                case 5:
                    buf.ReadFloat();
                    break;
                case 6:
                    buf.ReadDouble();
                    break;
                case 7:
                    buf.ReadString();
                    break;
                case 8:
                    buf.ReadBytes(static_cast<int32_t>(step * 3) - 8);
                    break;
                case 9:
                    buf.SkipRead(static_cast<int32_t>(script) - 128);
                    break;
                default:
                    buf.WriteInt(static_cast<int32_t>(step));
                    break;
            }
        } catch (const g::utils::UtilsError&) {
            buf.ResetReadOffset();
        }
    }
    return 0;
}
