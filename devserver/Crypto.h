#pragma once
// Hashing and randomness for the local web service, over OpenSSL's libcrypto.
#include <cstddef>
#include <string>
#include <string_view>

namespace devserver {

// Lower-case hex of `bytes` random bytes from the system's secure generator.
std::string randomHex(std::size_t bytes);
// A uniform whole number in [0, below).
unsigned randomBelow(unsigned below);

std::string sha256Hex(std::string_view data);
// The form in which the app sends a password: MD5 of its UTF-8 bytes, 32 lower-case hex digits.
std::string md5Hex(std::string_view data);

// Salted, slow hash of a secret (PBKDF2-HMAC-SHA256); only this is ever stored.
std::string hashSecret(std::string_view secret, std::string_view saltHex);
bool equalConstantTime(std::string_view a, std::string_view b);

}  // namespace devserver
