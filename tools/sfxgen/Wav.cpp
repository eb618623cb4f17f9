/*
 * Converts between 16-bit mono samples and WAV bytes, derives level figures from samples, and
 * moves whole files between disk and memory. Multi-byte numbers are put together and taken apart
 * one byte at a time, low byte first, so the result does not depend on the host's byte order. The
 * small read helpers check no bounds; DecodeWav proves the range before it calls them. Failures to
 * decode, read or write surface as std::runtime_error.
 */
#include "tools/sfxgen/Wav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sfx {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The caller must ensure that at + 1 is inside b. Bytes 0x22 0x56 give 0x5622, which is 22050.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return Get16(b, at) | Get16(b, at + 2) << 16;
}
bool IsTag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Zero has no finite logarithm, so silence gets the same -200 floor that WavStats starts with. A
// fraction of 0.5 gives about -6.02.
double Db(double fraction) {
    return fraction > 0 ? 20 * std::log10(fraction) : -200;
}

}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes less 8,
    // plus the data: 100 samples give 236.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);  // the PCM format chunk
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * 2);  // bytes per second
    Put16(out, 2);                                // bytes per frame
    Put16(out, 16);                               // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

WavData DecodeWav(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || !IsTag(b, 0, "RIFF") || !IsTag(b, 8, "WAVE"))
        throw std::runtime_error("not a RIFF WAVE file");
    WavData wav;
    bool haveFormat = false;
    size_t at = 12;
    // A chunk header takes 8 bytes; a shorter tail ends the walk.
    while (at + 8 <= b.size()) {
        const uint32_t size = Get32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > b.size() - body) throw std::runtime_error("a chunk runs past the end of the file");
        if (IsTag(b, at, "fmt ")) {
            if (size < 16) throw std::runtime_error("the format chunk is too short");
            if (Get16(b, body) != 1 || Get16(b, body + 2) != 1 || Get16(b, body + 14) != 16)
                throw std::runtime_error("not 16-bit mono PCM");
            wav.rate = static_cast<int>(Get32(b, body + 4));
            haveFormat = true;
        } else if (IsTag(b, at, "data")) {
            if (!haveFormat) throw std::runtime_error("the data chunk comes before the format chunk");
            // An odd last byte is dropped: size 5 gives 2 samples.
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(Get16(b, body + 2 * i)));
            return wav;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 advances
        // 6 past the body.
        at = body + size + (size & 1);
    }
    throw std::runtime_error("no data chunk");
}

WavStats Measure(const WavData& wav) {
    WavStats s;
    const auto& x = wav.samples;
    // The defaults stand for empty input, which also keeps front(), back() and the divisions below
    // valid.
    if (x.empty() || wav.rate <= 0) return s;
    s.seconds = static_cast<double>(x.size()) / wav.rate;
    int peak = 0;
    double power = 0;
    std::vector<int> steps;
    steps.reserve(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // Widened to int so that the magnitude of -32768 and the differences between samples fit.
        const int v = x[i];
        peak = std::max(peak, std::abs(v));
        power += static_cast<double>(v) * v;
        if (v >= 32767 || v <= -32768) ++s.clipped;
        if (i > 0) steps.push_back(std::abs(v - x[i - 1]));
    }
    s.peakDb = Db(peak / 32768.0);
    s.rmsDb = Db(std::sqrt(power / static_cast<double>(x.size())) / 32768.0);
    s.seam = std::abs(x.back() - x.front()) / 32768.0;
    if (!steps.empty()) {
        // The index rounds down and stays below the count: 200 steps pick index 198, a single step
        // index 0. nth_element places just that value, without a full sort.
        const auto nth = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
        std::nth_element(steps.begin(), nth, steps.end());
        s.p99Step = *nth / 32768.0;
    }
    return s;
}

std::string ReadFileCapped(const std::string& path, std::uintmax_t maxBytes, const std::string& what) {
    // Non-blocking, so a FIFO under the name is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot be read (" + std::strerror(errno) + ")");
    // The open descriptor is examined, not the path, so the file checked is the one read. A
    // refusal is kept in why until the descriptor is closed, then thrown.
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        why = std::to_string(st.st_size) + " bytes, more than " + what + " may have (" +
              std::to_string(maxBytes) + ")";
    std::string text;
    if (why.empty()) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Read to the cap and one byte more: a file that grows meanwhile is still refused.
        text.resize(static_cast<size_t>(maxBytes) + 1);
        size_t got = 0;
        // A read may return fewer bytes than asked, so it repeats until end of file or a full
        // buffer; an interrupted call is retried with got unchanged.
        for (ssize_t n; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        if (why.empty() && got > maxBytes)
            why = "more than " + what + " may have (" + std::to_string(maxBytes) + " bytes)";
    }
    ::close(fd);
    if (!why.empty()) throw std::runtime_error(path + ": " + why);
    return text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadFileCapped(path, kMaxWavBytes, "a WAV file");
    return {text.begin(), text.end()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the check has to follow it; it also catches a failed open
    // or write. An existing file is truncated on opening, so its old content is not kept if
    // writing fails.
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace sfx
