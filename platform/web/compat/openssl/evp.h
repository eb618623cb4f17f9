/* OpenSSL's one-shot digest call, for the browser build, with MD5 as its only digest (the
 * profile's integrity digests); md5.c implements it from RFC 1321. */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EVP_MAX_MD_SIZE 64
typedef struct evp_md_st EVP_MD;
typedef struct engine_st ENGINE;

const EVP_MD* EVP_md5(void);
/* 1 on success, as OpenSSL's. */
int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               ENGINE* impl);

#ifdef __cplusplus
}
#endif
