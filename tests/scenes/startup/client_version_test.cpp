#include <gtest/gtest.h>

#include "scenes/startup/ClientVersion.h"

namespace {

struct Case {
    const char* installed;
    const char* offered;
    bool newer;
    const char* shown;
};

TEST(ClientVersion, TheFirstDifferingPartDecidesAsWholeNumbers) {
    const Case cases[] = {
        {"1.10.0", "1.9.9", false, "1.9.9"},  // 10 > 9 at the second part
        {"1.2.3", "1.2.4", true, "1.2.4"},
        {"1.2.3", "1.3", true, "1.3"},
        {"1.9.9", "1.10.0", true, "1.10.0"},
        {"1.2.3", "1.2.3", false, "1.2.3"},
        {"1.2.3", "1.2", false, "1.2"},      // the offered parts run out
        {"2.0.0", "1.99.99", false, "1.99.99"},
        {"1.02", "1.2.0", false, ""},        // more offered parts, shared ones equal
        {"1.2", "1.2.1", false, ""},
        {"1.2", "1.3.1", true, "1.3.1"},     // decided before the extra part is met
        {"1.2.3", "1.x.4", false, ""},       // not a whole number on the way
        {"1.2.3", "1.2.-4", false, ""},
        {"1.2.3", "", false, ""},
        {"1.2.3", "2.x", true, "2.x"},       // decided before the bad part
    };
    for (const auto& c : cases) {
        auto offer = compareClientVersion(c.installed, c.offered);
        EXPECT_EQ(offer.newer, c.newer) << c.installed << " vs " << c.offered;
        EXPECT_EQ(offer.shown, c.shown) << c.installed << " vs " << c.offered;
    }
}

TEST(ClientVersion, DialogMessageBreaksTheLineBeforeTheVersion) {
    EXPECT_EQ(updateMessage("1.2.4"), "A new version is available. \n(Version: 1.2.4)");
}

}  // namespace
