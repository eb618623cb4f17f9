#pragma once
/// ShareLinks: the web share addresses of Facebook's feed dialog, Twitter's tweet intent and VK's
/// share page, and the promotional pictures they carry. Every value is escaped over its UTF-8
/// bytes (see Escape); only the Facebook application id goes in as it is, so it must be digits.
/// The endpoints, the account handle and the pictures are the game's settings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "localisation/GTXTStorageLoc.h"

class ShareLinks {
  public:
    inline static std::string facebookFeed = "https://www.facebook.com/dialog/feed";
    /// Where Facebook returns to after the dialog.
    inline static std::string facebookHome = "https://www.facebook.com/";
    inline static std::string twitterIntent = "https://twitter.com/intent/tweet";
    inline static std::string vkShare = "https://vk.com/share.php";
    /// The account Twitter suggests to follow.
    inline static std::string twitterHandle = "@VarnokGames";
    /// The promotional pictures: for every language but Simplified Chinese, and for it.
    inline static std::array<std::string, 4> shareImages = {
        "https://www.varnok.com/quorvel/share/share_1.jpg",
        "https://www.varnok.com/quorvel/share/share_2.jpg",
        "https://www.varnok.com/quorvel/share/share_3.jpg",
        "https://www.varnok.com/quorvel/share/share_4.jpg"};
    inline static std::array<std::string, 4> shareImages_cn = {
        "https://www.varnok.com/quorvel/share/share_1_cn.jpg",
        "https://www.varnok.com/quorvel/share/share_2_cn.jpg",
        "https://www.varnok.com/quorvel/share/share_3_cn.jpg",
        "https://www.varnok.com/quorvel/share/share_4_cn.jpg"};

    /// `text`'s UTF-8 bytes for a query string: a space becomes "+", ASCII letters, digits and
    /// ( ) * - . _ ~ stay, every other byte becomes "%" and two lowercase hex digits.
    static std::string Escape(std::string_view text);
    /// True when `id` is empty or decimal digits only: safe to put into an address unescaped.
    static bool IsNumericId(std::string_view id);
    /// Throws qv::Error naming `setting` when `id` is not a numeric id.
    static void RequireNumericId(std::string_view setting, std::string_view id);

    /// A picture drawn uniformly from the table of `language` (`zh` takes shareImages_cn).
    static std::string PickImage(GTXTStorageLoc::ELanguage language);
    /// Makes the picture draws repeatable (they are seeded from the system otherwise).
    static void SeedImages(uint32_t seed);

    /// The feed dialog's address. Throws qv::Error when `appId` is not a numeric id.
    static std::string Facebook(std::string_view appId, std::string_view url, std::string_view title,
                                std::string_view caption, std::string_view description,
                                std::string_view picture);
    /// The tweet intent's address; Twitter gets no picture and the language "en".
    static std::string Twitter(std::string_view description, std::string_view url);
    static std::string Vk(std::string_view url, std::string_view title, std::string_view description,
                          std::string_view picture);
};
