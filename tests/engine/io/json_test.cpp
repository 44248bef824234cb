/*
 * Pins down how loosely typed JSON is read and how references into a changing document behave. The
 * first tests run tables of values through the text and integer conversions, then bad input
 * through the parsers, with the log captured to check the message. The last one holds references
 * to array entries while the document is erased from, inserted into and appended to, and expects
 * each to follow its own node or turn empty once that node is gone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/io/Json.h"

using engine::Json;

TEST(Json, TextOfAValueIsAStringOrANumbersDecimalForm) {
    struct Case {
        Json value;
        std::optional<std::string> text;
    } cases[] = {
        {"abc", "abc"},
        {"", ""},
        {"20000", "20000"},
        {12, "12"},
        {-3, "-3"},
        {12.0, "12"},
        {2.5, "2.5"},
        {-0.125, "-0.125"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::object(), std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    // Comparing optionals tells an empty string, which is a value, from nullopt, which means the
    // type has no text form.
    for (const auto& c : cases) EXPECT_EQ(engine::jsonText(c.value), c.text) << c.value.dump();
}

// Conversion is all or nothing: a sign and leading zeros are accepted, but a space, a trailing
// letter or a fraction gives none. Values outside long long, such as twenty nines or the largest
// uint64, give none too and are not clamped.
TEST(Json, IntegerOfAValueIsANumberOrATextOfDigits) {
    struct Case {
        Json value;
        std::optional<long long> number;
    } cases[] = {
        {40007, 40007},
        {"40009", 40009},
        {"-1", -1},
        {"+7", 7},
        {"007", 7},
        {57.0, 57},
        {2.5, std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        {1e300, std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::jsonInt(c.value), c.number) << c.value.dump();
}

TEST(Json, BadTextGivesNoneAndOneErrorLine) {
    engine::LogCapture logs;
    for (const char* bad : {"", "<html>502</html>", "{\"code\":", "[1,]"}) {
        logs.clear();
        EXPECT_FALSE(engine::parseJson(bad, "reply")) << bad;
        // Clearing the log on each turn makes this count belong to one bad text alone.
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_TRUE(logs.contains("Cannot read reply as JSON")) << logs.text();
    }
    EXPECT_TRUE(engine::parseJson("[]"));
    // A valid array is still refused here, since the caller asked for an object.
    EXPECT_FALSE(engine::parseJsonObject("[1]", "reply"));
    EXPECT_TRUE(engine::parseJsonObject("{\"code\":\"20000\"}"));
}

TEST(Json, ObjectsKeepTheOrderMembersWereAdded) {
    Json body;
    body["action"] = "login";
    body["access_token"] = "t";
    body["account"] = "a";
    EXPECT_EQ(engine::jsonDump(body), R"({"action":"login","access_token":"t","account":"a"})");
    EXPECT_EQ(engine::parseJson(R"({"z":1,"a":2})")->dump(), R"({"z":1,"a":2})");
    // Text that is not UTF-8 is written, not thrown on.
    Json odd = std::string("\xff\xfe");
    // The library's own dump throws on invalid UTF-8 by default, so jsonDump has to choose another
    // error handling.
    EXPECT_NO_THROW(engine::jsonDump(odd));
}

TEST(Json, RefsFollowTheirNodeWhileTheDocumentChangesAround) {
    auto doc = engine::JsonDocument::make(*engine::parseJson(R"({"game_list":[{"id":57,"resources":[
        {"key":"a","path":"extra/a.png"},{"key":"b","path":"extra/b.png"},{"key":"c","path":"extra/c.png"}]}]})"));
    const Json::json_pointer list("/game_list/0/resources");
    std::vector<engine::JsonRef> rows;  // one per resource, as an editor's rows hold them
    for (const Json& entry : doc->root().at(list)) rows.push_back(doc->ref(entry));
    ASSERT_EQ(rows.size(), 3u);
    engine::JsonRef game = doc->ref(Json::json_pointer("/game_list/0"));

    // Erasing a moves b to index 0 and c to index 1. The reference to a must turn empty and not
    // slide on to b.
    ASSERT_TRUE(doc->erase(rows[0]));  // the first row deletes its resource
    EXPECT_FALSE(rows[0]);
    ASSERT_TRUE(rows[1]);
    EXPECT_EQ((*rows[1])["key"], "b");
    (*rows[1])["key"] = "sky";  // a row changes its own object in place
    EXPECT_EQ(doc->root()["game_list"][0]["resources"][0]["key"], "sky");

    // Forty inserts at the front push b from index 0 to 40 and c from 1 to 41, so a reference that
    // kept an index or an old address would now be wrong.
    for (int i = 0; i < 40; ++i) doc->insert(list, 0, Json{{"key", "n" + std::to_string(i)}});
    for (int i = 0; i < 40; ++i) (*game)["member" + std::to_string(i)] = i;  // the game object regrows
    engine::JsonRef added = doc->append(list, Json{{"key", "d"}});
    ASSERT_TRUE(rows[2]);
    EXPECT_EQ((*rows[2])["path"], "extra/c.png");
    // Comparing addresses proves the reference reaches the node inside the document and not a copy
    // with equal content.
    EXPECT_EQ(&*rows[2], &doc->root()["game_list"][0]["resources"][41]);
    EXPECT_EQ((*added)["key"], "d");
    EXPECT_EQ((*rows[1])["key"], "sky");

    // References to entries inside the erased array must go empty as well, while the enclosing
    // game object keeps its reference.
    ASSERT_TRUE(doc->erase(Json::json_pointer("/game_list/0/resources")));  // a whole array goes
    EXPECT_FALSE(rows[1]);
    EXPECT_FALSE(rows[2]);
    EXPECT_TRUE(game);

    EXPECT_FALSE(doc->ref(Json::json_pointer("/missing/0")));
    Json elsewhere = Json::object();
    // A node that belongs to no part of this document gives an empty reference.
    EXPECT_FALSE(doc->ref(elsewhere));
    EXPECT_FALSE(doc->insert(Json::json_pointer("/game_list/0/id"), 0, 1));  // not an array
}
