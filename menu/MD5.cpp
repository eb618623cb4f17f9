/*
 * Routes both overloads through Digest, which passes a pointer with an explicit length, so zero
 * bytes inside the input are hashed too.
 */
#include "menu/MD5.h"

#include "utils/Md5.h"

std::string MD5::MD5Sum(const std::string& strToEncrypt) {
    return Digest(strToEncrypt.data(), strToEncrypt.size());
}

std::string MD5::MD5Sum(const std::vector<uint8_t>& bytes) {
    return Digest(bytes.data(), bytes.size());
}

std::string MD5::Digest(const void* data, size_t size) {
    return g::utils::Md5::HexOf({static_cast<const uint8_t*>(data), size});
}
