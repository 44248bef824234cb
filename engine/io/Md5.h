#pragma once
// MD5 digests as the web service expects them: 32 lower-case hexadecimal digits.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Digest of the text's bytes (our strings hold UTF-8).
std::string md5Hex(std::string_view text);
std::string md5Hex(const void* data, std::size_t size);

}  // namespace engine
