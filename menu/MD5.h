#pragma once
/// MD5: the RFC 1321 digest as 32 lowercase hexadecimal digits (utils/Md5).
/// Used for the player profile's integrity digests, which only detect an edited profile; MD5 is
/// no protection against a deliberate forger.
#include <cstdint>
#include <string>
#include <vector>

class MD5 {
  public:
    /// The digest of the text's bytes (the game's texts are UTF-8 already, without a byte-order mark).
    static std::string MD5Sum(const std::string& strToEncrypt);
    /// The digest of `bytes`.
    static std::string MD5Sum(const std::vector<uint8_t>& bytes);

  private:
    static std::string Digest(const void* data, size_t size);
};
