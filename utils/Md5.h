#pragma once
/// Md5: the RFC 1321 message digest of a whole buffer. Small and self-contained so a digest needs
/// no crypto library (and none of its start-up: providers, configuration files). MD5 is broken
/// for anything an attacker chooses; use it only to notice accidental or casual edits.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace g::utils {

class Md5 {
  public:
    using Digest = std::array<uint8_t, 16>;

    /// The 16 digest bytes of `bytes`, in RFC 1321's order (A, B, C, D, each low byte first).
    static Digest Of(std::span<const uint8_t> bytes);
    /// The same digest as 32 lowercase hexadecimal digits.
    static std::string HexOf(std::span<const uint8_t> bytes);
};

}  // namespace g::utils
