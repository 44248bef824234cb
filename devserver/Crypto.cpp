#include "devserver/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "engine/core/Log.h"

namespace devserver {

namespace {

std::string toHex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

std::string digestHex(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out, &size, md, nullptr) != 1) {
        engine::error("devserver: digest failed");
        return {};
    }
    return toHex(out, size);
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) {
        // Without a secure generator there is no safe token to hand out; the caller treats an
        // empty text as a failure.
        engine::error("devserver: no secure random bytes");
        return {};
    }
    return toHex(buf.data(), buf.size());
}

unsigned randomBelow(unsigned below) {
    if (below <= 1) return 0;
    // Rejection sampling keeps the draw uniform.
    const unsigned limit = 0xffffffffu - (0xffffffffu % below);
    for (;;) {
        unsigned value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return 0;
        if (value < limit) return value % below;
    }
}

std::string sha256Hex(std::string_view data) { return digestHex(EVP_sha256(), data); }
std::string md5Hex(std::string_view data) { return digestHex(EVP_md5(), data); }

std::string hashSecret(std::string_view secret, std::string_view saltHex) {
    // A development server: enough rounds to make a copied database useless for guessing,
    // few enough that a test suite's logins stay quick.
    constexpr int rounds = 20000;
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                          rounds, EVP_sha256(), sizeof out, out) != 1) {
        engine::error("devserver: password hashing failed");
        return {};
    }
    return toHex(out, sizeof out);
}

bool equalConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace devserver
