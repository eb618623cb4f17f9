/*
 * Builds share addresses as plain text by joining an endpoint, fixed field names and escaped
 * values; nothing here opens them. Escaping turns "&" and "=" inside a value into hex codes, so a
 * title or description cannot end its own field. The picture choice is separate and draws from one
 * generator shared by both tables.
 */
#include "menu/ShareLinks.h"

#include <random>

#include "engine/Error.h"

namespace {
std::mt19937& Draws() {
    // Created and seeded once, on first use; SeedImages goes through here too, so its seed
    // replaces the random one.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}
}  // namespace

std::string ShareLinks::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Bytes above 127 are negative where char is signed, and shifting one would index outside
        // kHex.
        const auto b = static_cast<unsigned char>(ch);
        const bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        if (b == ' ') {
            out += '+';
        } else if (alnum || b == '(' || b == ')' || b == '*' || b == '-' || b == '.' || b == '_' ||
                   b == '~') {
            out += ch;
        } else {
            out += '%';
            // High half first: "&" is 0x26 and becomes "%26", while a two-byte "é" becomes
            // "%c3%a9".
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

bool ShareLinks::IsNumericId(std::string_view id) {
    return id.find_first_not_of("0123456789") == std::string_view::npos;
}

void ShareLinks::RequireNumericId(std::string_view setting, std::string_view id) {
    if (!IsNumericId(id)) {
        throw qv::Error("The setting " + std::string(setting) + " must be digits only, not \"" +
                        std::string(id) + "\"");
    }
}

std::string ShareLinks::PickImage(GTXTStorageLoc::ELanguage language) {
    const auto& table = language == GTXTStorageLoc::ELanguage::zh ? shareImages_cn : shareImages;
    // Both bounds are inclusive, so four pictures need the range 0 to 3.
    std::uniform_int_distribution<size_t> pick(0, table.size() - 1);
    return table[pick(Draws())];
}

void ShareLinks::SeedImages(uint32_t seed) {
    Draws().seed(seed);
}

std::string ShareLinks::Facebook(std::string_view appId, std::string_view url, std::string_view title,
                                 std::string_view caption, std::string_view description,
                                 std::string_view picture) {
    // The one value that goes in unescaped: anything but digits could add fields of its own.
    RequireNumericId("fbID", appId);
    return facebookFeed + "?app_id=" + std::string(appId) + "&link=" + Escape(url) +
           "&name=" + Escape(title) + "&caption=" + Escape(caption) + "&description=" + Escape(description) +
           "&picture=" + Escape(picture) + "&redirect_uri=" + Escape(facebookHome);
}

std::string ShareLinks::Twitter(std::string_view description, std::string_view url) {
    // The "@" that starts the default handle is escaped to "%40".
    return twitterIntent + "?text=" + Escape(description) + "&url=" + Escape(url) +
           "&related=" + Escape(twitterHandle) + "&lang=" + Escape("en");
}

std::string ShareLinks::Vk(std::string_view url, std::string_view title, std::string_view description,
                           std::string_view picture) {
    return vkShare + "?url=" + Escape(url) + "&title=" + Escape(title) +
           "&description=" + Escape(description) + "&image=" + Escape(picture) + "&noparse=true";
}
