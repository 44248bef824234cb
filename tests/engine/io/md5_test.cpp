/*
 * Checks md5Hex against fixed digests, from empty to multi-byte text. The non-ASCII rows hold only
 * while this source is saved and compiled as UTF-8.
 */
#include <gtest/gtest.h>

#include "engine/io/Md5.h"

TEST(Md5, GivesThirtyTwoLowerCaseHexDigitsOfTheUtf8Bytes) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"password123", "485b1cf8e53c6e6817e2ed202bff9cf5"},
        {"密码", "a8105204604a0b11e916f3879aae3b0b"},
        {"Zoë!", "b49bcad0ed2e8a43dd909e5460141257"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::md5Hex(c.text), c.digest) << c.text;
}
