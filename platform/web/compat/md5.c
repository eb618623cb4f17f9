/* MD5 (RFC 1321) behind OpenSSL's EVP_Digest, for the browser build. */
#include <stdint.h>
#include <string.h>

#include "openssl/evp.h"

/* C needs at least one member here; the digest is identified by the address of kMd5, not by its
   contents. */
struct evp_md_st {
    int unused;
};
static const EVP_MD kMd5 = {0};

const EVP_MD* EVP_md5(void) { return &kMd5; }

static const uint32_t kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
/* Four rotations per round, used in turn: step 21 is in round 1 and takes entry 1 * 4 + 1 = 5, a
   rotation by 9. */
static const unsigned kShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

/* Mixes exactly 64 bytes at `p` into the running state `h`, in place. */
static void Block(uint32_t h[4], const unsigned char* p) {
    uint32_t m[16];
    /* Words are built byte by byte, low byte first, so neither host byte order nor alignment
       matters: 01 02 03 04 becomes 0x04030201. */
    for (int i = 0; i < 16; ++i)
        m[i] = (uint32_t)p[i * 4] | (uint32_t)p[i * 4 + 1] << 8 | (uint32_t)p[i * 4 + 2] << 16 |
               (uint32_t)p[i * 4 + 3] << 24;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        const int round = i / 16;
        if (round == 0) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (round == 1) {
            f = (d & b) | (~d & c);
            /* Each round reads the 16 words in a different order; this one starts at word 1, since
               81 % 16 = 1 for step 16. */
            g = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const unsigned s = kShift[round * 4 + i % 4];
        /* Unsigned sums wrap at 32 bits, as the algorithm requires. */
        const uint32_t t = a + f + kK[i] + m[g];
        a = d;
        d = c;
        c = b;
        /* Rotates left; shifts lie between 4 and 23, so neither shift reaches the undefined 32. */
        b = b + ((t << s) | (t >> (32 - s)));
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

/* Writes 16 bytes to `md`. A digest other than EVP_md5's returns 0 and leaves the outputs
   untouched. */
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* impl) {
    (void)impl;
    if (type != &kMd5) return 0;
    uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const unsigned char* p = data;
    size_t left = count;
    for (; left >= 64; left -= 64, p += 64) Block(h, p);
    /* The tail, a one bit, zeros, and the length in bits: one or two more blocks. */
    unsigned char tail[128] = {0};
    memcpy(tail, p, left);
    tail[left] = 0x80;
    /* The marker and the length take 9 bytes, so 55 left over bytes fill one block exactly and 56
       need a second. */
    const size_t blocks = left < 56 ? 1 : 2;
    const uint64_t bits = (uint64_t)count * 8;
    /* The length goes low byte first into the last 8 bytes: a 3 byte input stores 24 at tail[56]. */
    for (int i = 0; i < 8; ++i) tail[blocks * 64 - 8 + i] = (unsigned char)(bits >> (8 * i));
    for (size_t i = 0; i < blocks; ++i) Block(h, tail + 64 * i);
    for (int i = 0; i < 16; ++i) md[i] = (unsigned char)(h[i / 4] >> (8 * (i % 4)));
    if (size) *size = 16;
    return 1;
}
