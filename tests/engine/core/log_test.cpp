/*
 * Checks that a LogCapture keeps lines in call order with their kind, and can match a whole text.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, CaptureCollectsLinesOfEachKind) {
    engine::LogCapture capture;
    engine::log("plain");
    engine::warning("careful");
    engine::error("broken");
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[1].kind, engine::LogKind::Warning);
    EXPECT_TRUE(capture.containsExact("broken"));
}
