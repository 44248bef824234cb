/*
 * Hashes a byte range with OpenSSL's one-shot digest call and spells the 16 bytes as hex; a failed
 * digest is logged and gives an empty string.
 */
#include "engine/io/Md5.h"

#include <openssl/evp.h>

#include "engine/core/Log.h"

namespace engine {

std::string md5Hex(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        engine::error("MD5 digest failed");
        return {};
    }
    static const char* hex = "0123456789abcdef";
    std::string out(32, '0');
    for (unsigned i = 0; i < 16; ++i) {
        // High half first: the byte 0x4f becomes "4f".
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

std::string md5Hex(std::string_view text) { return md5Hex(text.data(), text.size()); }

}  // namespace engine
