#include "menu/MD5.h"

#include <openssl/evp.h>

#include "engine/Error.h"

std::string MD5::MD5Sum(const std::string& strToEncrypt) {
    return Digest(strToEncrypt.data(), strToEncrypt.size());
}

std::string MD5::MD5Sum(const std::vector<uint8_t>& bytes) {
    return Digest(bytes.data(), bytes.size());
}

std::string MD5::Digest(const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A build of OpenSSL restricted to approved algorithms has no MD5; say so rather than
    // compare against garbage.
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw qv::Error("MD5 is not available from this OpenSSL");
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}
