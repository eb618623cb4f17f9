/*
 * Turns outside bytes into text that fits one log line, and reads files under a size cap. The
 * excerpt functions cut the raw bytes first and escape them afterwards through Printable, so no
 * escape is split. ReadWholeFile opens the file before judging it, and its own failures leave as
 * an Error that starts with the path.
 */
#include "engine/OutsideText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Error.h"
#include "engine/Utf8.h"

namespace qv {
namespace {

void AppendHex(std::string& out, unsigned char c) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\t' || c == '\r') {
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            ++i;
            continue;
        }
        const utf8::Decoded d = utf8::DecodeAt(text.substr(i));
        const std::size_t len = d.valid ? d.length : 0;
        // C1 controls are two bytes in UTF-8 (C2 80 to C2 9F); some terminals act on them.
        const bool c1 = d.valid && d.codePoint >= 0x80 && d.codePoint < 0xA0;
        // A byte that starts no valid character is escaped alone, and decoding resumes at the next
        // byte. U+0085 comes out as \xc2\x85.
        if (len == 0 || c < 0x20 || c == 0x7F || c1) {
            const std::size_t bad = c1 ? 2 : 1;
            for (std::size_t k = 0; k < bad; ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
            i += bad;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

std::string PrintableExcerpt(std::string_view text, std::size_t maxBytes) {
    // The limit counts bytes before escaping, and one byte can grow to four, so the result may be
    // longer than maxBytes.
    if (text.size() <= maxBytes) return Printable(text);
    std::size_t cut = maxBytes;
    // Back up to the start of a character so the excerpt does not end in half of one.
    while (cut > 0 && utf8::IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
    return Printable(text.substr(0, cut)) + "...";
}

std::string QuotedExcerpt(std::string_view text, std::size_t maxBytes) {
    return "\"" + PrintableExcerpt(text, maxBytes) + "\"";
}

std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
    auto in = [&](std::uintmax_t unit, const char* name) {
        // Integer division rounds down: 1536 bytes give whole 1 and tenth 512 * 10 / 1024 = 5, so
        // "1.5 KiB", while 2047 bytes give "1.9 KiB".
        const std::uintmax_t whole = bytes / unit, tenth = bytes % unit * 10 / unit;
        return std::to_string(whole) + (tenth ? "." + std::to_string(tenth) : "") + " " + name;
    };
    if (bytes >= kGiB) return in(kGiB, "GiB");
    if (bytes >= kMiB) return in(kMiB, "MiB");
    if (bytes >= kKiB) return in(kKiB, "KiB");
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string_view what) {
    const std::string name = file.string();
    // Always throws; the string return type only lets callers write it as a return statement.
    auto fail = [&](const std::string& cause) -> std::string { throw Error(name + ": " + cause); };
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting before the file type can
    // be checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asking the descriptor, not the path, describes the very file that is read, even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    // A pipe or a device would be read until it ends, which may be never.
    if (!S_ISREG(st.st_mode)) return fail("cannot be read (not a regular file)");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes) {
        return fail("too large for " + std::string(what) + " (" + SizeText(size) + "; at most " +
                    SizeText(maxBytes) + ")");
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    // One read may return fewer bytes than asked, so the loop continues from got. Bytes appended
    // after the size check are not read, which keeps the result within maxBytes.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("read error (") + std::strerror(errno) + ")");
        if (n == 0) break;  // shrank while we read: take what is there
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

}  // namespace qv
