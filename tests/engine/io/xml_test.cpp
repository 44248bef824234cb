/*
 * Checks XML access by position: attributes and child elements are fetched by index from a small
 * question list, and an index past the end gives an empty handle. Text that cannot be parsed must
 * give no document and a log line naming what was being read.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/io/Xml.h"

TEST(Xml, QuestionListIsReadByPosition) {
    auto doc = engine::parseXml(R"(<?xml version="1.0" encoding="utf-8"?>
<activity name="letters" tries="3" randomize="1">
  <numOfOptions>
     4
  </numOfOptions>
  <questions>
    <q snd="a_sound.mp3" wrd="a"/>
    <!-- comments do not count -->
    <q snd="b.sound.mp3" wrd="b"/>
    <q snd="c.mp3" wrd="Ç"/>
  </questions>
</activity>)");
    ASSERT_TRUE(doc);
    pugi::xml_node root = engine::xmlRoot(*doc);
    EXPECT_STREQ(root.name(), "activity");
    EXPECT_STREQ(engine::xmlAttribute(root, 1).value(), "3");
    EXPECT_STREQ(engine::xmlAttribute(root, 2).value(), "1");
    EXPECT_FALSE(engine::xmlAttribute(root, 3));
    // The 4 sits between line breaks and spaces in the source, so this passes only with trimming.
    EXPECT_EQ(engine::xmlTrimmedText(engine::xmlChildElement(root, 0)), "4");
    pugi::xml_node questions = engine::xmlChildElement(root, 1);
    // The comment between the first two q elements is a node too, but it must not shift the
    // indexes: b stays at 1.
    ASSERT_EQ(engine::xmlChildElementCount(questions), 3u);
    EXPECT_STREQ(engine::xmlAttribute(engine::xmlChildElement(questions, 1), 0).value(), "b.sound.mp3");
    EXPECT_STREQ(engine::xmlAttribute(engine::xmlChildElement(questions, 2), 1).value(), "Ç");
    EXPECT_FALSE(engine::xmlChildElement(questions, 3));
}

TEST(Xml, BadTextGivesNullAndAnErrorLine) {
    engine::LogCapture logs;
    // The last text is a declaration with no root element, which counts as a failure as well.
    for (const char* bad : {"", "plain text", "<a><b></a>", "<?xml version=\"1.0\"?>"}) {
        logs.clear();
        EXPECT_FALSE(engine::parseXml(bad, "question list")) << bad;
        EXPECT_TRUE(logs.contains("Cannot read question list as XML")) << bad;
    }
}
