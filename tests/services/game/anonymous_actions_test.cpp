/*
 * Drives GameService requests against scripted replies and checks both the JSON that is sent and
 * what reaches the callback. A test sets a reply with server.answer, lets run take the operation's
 * routine to its end, then reads the last body the server got and the returned Outcome. The reply
 * must be set before run, since the whole exchange happens inside it. No call, one call with
 * nothing and one call with a value are three different results, and the tests tell them apart.
 */
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/io/Md5.h"

using engine::Json;
using engine::PlatformKind;
using gametest::GameServiceTest;
using testsupport::runRoutine;

namespace {

// An empty result alone is ambiguous, so calls separates a callback that was handed nothing from a
// callback that never ran.
struct Outcome {
    int calls = 0;
    std::optional<Json> result;
};

class AnonymousActions : public GameServiceTest {
protected:
    // Runs one operation to its end and counts its callbacks.
    template <class Start>
    Outcome run(Start start) {
        // The callback writes to this local by reference, so the routine has to be finished before
        // run returns.
        Outcome o;
        GameService::JsonResult cb = [&o](std::optional<Json> r) {
            ++o.calls;
            o.result = std::move(r);
        };
        // EXPECT is used because run returns a value, and gtest's ASSERT macros only compile in
        // functions returning void.
        EXPECT_TRUE(runRoutine(start(game(), cb)));
        return o;
    }
};

TEST_F(AnonymousActions, VersionCheckSendsThePlatformTypeOfEachPlatform) {
    // Copied and written back whole, so the other fields keep their values and only the version
    // sent in the request changes.
    engine::AppInfo info = engine::appInfo();
    info.version = "1.4.2";
    engine::setAppInfo(info);
    server.answer("version.php", R"({"code":"20000","data":{"app_version":"1.5.0","require_update":false}})");
    struct Case {
        // The loop dereferences kind for its label, so each row must hold a value.
        std::optional<PlatformKind> kind;
        std::optional<int> platformType;  // none: nothing is sent
    };
    const Case cases[] = {
        {PlatformKind::Android, 1},
        {PlatformKind::IOS, 2},
        {PlatformKind::EditorWindows, 1},
        {PlatformKind::EditorMacOS, 2},
        {PlatformKind::DesktopLinux, 1},
        {static_cast<PlatformKind>(99), std::nullopt},  // a platform this build does not know
    };
    for (const auto& c : cases) {
        engine::setPlatformKindOverride(c.kind);
        // Earlier rows have already sent requests, so only the difference from this count can show
        // that the unknown platform sent nothing.
        std::size_t before = server.requestCount();
        auto o = run([](GameService& g, auto cb) { return g.StartClientVersionCheck(cb); });
        std::string label = engine::platformKindName(*c.kind);
        if (!c.platformType) {
            EXPECT_EQ(server.requestCount(), before) << label;
            EXPECT_EQ(o.calls, 0) << label;
            // Going on would read the body left by the row before, because lastBody still finds
            // that older request.
            continue;
        }
        auto body = server.lastBody("version.php");
        ASSERT_TRUE(body) << label;
        // The comparison is on the dumped text, so the order of the members and the number type of
        // platform_type are fixed as well as their values.
        EXPECT_EQ(engine::jsonDump(*body),
                  R"({"app_type":5,"platform_type":)" + std::to_string(*c.platformType) + R"(,"app_version":"1.4.2"})")
            << label;
        ASSERT_EQ(o.calls, 1) << label;
        ASSERT_TRUE(o.result) << label;
        // The callback gets the inner "data" object, without the "code" wrapper around it.
        EXPECT_EQ(engine::jsonDump(*o.result), R"({"app_version":"1.5.0","require_update":false})") << label;
    }
}

TEST_F(AnonymousActions, VersionReplyWithoutAnAppVersionGivesNone) {
    engine::setPlatformKindOverride(PlatformKind::Android);
    // In turn: empty data, data without app_version, data that is text instead of an object, no
    // data at all, and a body that is not JSON. Each must still call back once, with nothing, so
    // the caller is not left waiting.
    for (const char* reply : {R"({"code":"20000","data":{}})", R"({"code":"20000","data":{"require_update":true}})",
                              R"({"code":"20000","data":"1.5.0"})", R"({"code":"20000"})", "<html>oops</html>"}) {
        server.answer("version.php", reply);
        auto o = run([](GameService& g, auto cb) { return g.StartClientVersionCheck(cb); });
        EXPECT_EQ(o.calls, 1) << reply;
        EXPECT_FALSE(o.result) << reply;
    }
}

// Every action: its request, and which replies it takes. A wrong kind of "data", a missing member,
// null or absent "data" and the transport's failure reply all give none.
TEST_F(AnonymousActions, EachActionSendsItsRequestAndFiltersTheReply) {
    using Start = std::function<engine::Routine(GameService&, GameService::JsonResult)>;
    // Start is a std::function so that lambdas passing different arguments fit one table.
    struct Case {
        const char* name;
        Start start;
        const char* request;
        bool wantsArray;
        // Null in the rows that want an array, so it may be read only when wantsArray is false;
        // building a std::string from a null pointer is undefined.
        const char* member;  // member an object reply must hold
    };
    // Numeric arguments show up in the expected request, as level_id for getFreeUnits and as id
    // elsewhere. The dailyLogin row passes a password and expects its hex digest in the request,
    // not the password itself.
    const Case cases[] = {
        {"getGlobalPackageInfo", [](GameService& g, auto cb) { return g.getGlobalPackageInfo(cb); },
         R"({"action":"get_global_pack_info"})", false, "url"},
        {"getLevels", [](GameService& g, auto cb) { return g.getLevels(cb); }, R"({"action":"get_levels"})", true, nullptr},
        {"getFreeUnits", [](GameService& g, auto cb) { return g.getFreeUnits(3, cb); },
         R"({"action":"get_free_units","level_id":3})", true, nullptr},
        {"getFreeActivities", [](GameService& g, auto cb) { return g.getFreeActivities(12, cb); },
         R"({"action":"get_free_activities","id":12})", true, nullptr},
        {"getFreeEBookList", [](GameService& g, auto cb) { return g.getFreeEBookList(cb); },
         R"({"action":"get_e_reader_list"})", false, "url"},
        {"getFreeVideoInfo", [](GameService& g, auto cb) { return g.getFreeVideoInfo(57, cb); },
         R"({"action":"get_free_video_info","id":57})", false, "node_id"},
        {"getCountryAndCityList", [](GameService& g, auto cb) { return g.getCountryAndCityList(cb); },
         R"({"action":"get_country_and_city_list"})", true, nullptr},
        {"getSchoolListByCity", [](GameService& g, auto cb) { return g.getSchoolListByCity(11, cb); },
         R"({"action":"get_school_list_by_city","id":11})", true, nullptr},
        {"createGuestAccount", [](GameService& g, auto cb) { return g.createGuestAccount(cb); },
         R"({"action":"create_guest"})", true, nullptr},
        {"dailyLogin", [](GameService& g, auto cb) { return g.dailyLogin(8, "secret", cb); },
         R"({"action":"daily_login","id":8,"password":"5ebe2294ecd0e0f08eab7690d2a6ee69"})", true, nullptr},
    };
    for (const auto& c : cases) {
        // For getLevels this is [{"id":1}]; for getFreeVideoInfo it is
        // {"node_id":"x","version":2}.
        std::string good = c.wantsArray ? R"([{"id":1}])"
                                        : std::string(R"({")") + c.member + R"(":"x","version":2})";
        struct Reply {
            std::string text;
            bool taken;
        };
        // The second reply swaps the kinds: an array action is given an object and an object
        // action an array. "[]" parses as JSON but has no "code" or "data" to read.
        std::vector<Reply> replies = {
            {R"({"code":"20000","data":)" + good + "}", true},
            {R"({"code":"20000","data":)" + std::string(c.wantsArray ? R"({"id":1})" : R"([{"id":1}])") + "}", false},
            {R"({"code":"20000","data":null})", false},
            {R"({"code":"20000"})", false},
            {"[]", false},
            {"not json", false},
        };
        // The right kind of data but without the required member. Array actions have no such
        // member, so the case does not apply to them.
        if (!c.wantsArray) replies.push_back({R"({"code":"20000","data":{"other":1}})", false});
        for (const auto& r : replies) {
            server.answer("e_lumora_app.php", r.text);
            auto o = run(c.start);
            auto body = server.lastBody("e_lumora_app.php");
            // ASSERT stops the test here because the next line dereferences body.
            ASSERT_TRUE(body) << c.name;
            EXPECT_EQ(engine::jsonDump(*body), c.request) << c.name;
            ASSERT_EQ(o.calls, 1) << c.name << " / " << r.text;
            EXPECT_EQ(o.result.has_value(), r.taken) << c.name << " / " << r.text;
            if (r.taken) {
                EXPECT_EQ(engine::jsonDump(*o.result), good) << c.name;
            }
        }
    }
}

TEST_F(AnonymousActions, FreeStorybooksComeInReadingOrder) {
    // list1 arrives child first, as b2, b1, r, and must come out following the parent links from
    // the root: r, b1, b2. list2 is also child first but is expected back unchanged, so the
    // sorting covers list1 only.
    server.answer("e_lumora_app.php", R"({"code":"20000","data":{"url":"http://x/p.zip","version":4,
        "list1":[{"id":"b2","parent_node_id":"b1"},{"id":"b1","parent_node_id":"r"},{"id":"r","parent_node_id":""}],
        "list2":[{"id":"c2","parent_node_id":"c1"},{"id":"c1","parent_node_id":""}]}})");
    auto o = run([](GameService& g, auto cb) { return g.getFreeEBookList(cb); });
    ASSERT_EQ(o.calls, 1);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(engine::jsonDump(*o.result),
              R"({"url":"http://x/p.zip","version":4,)"
              R"("list1":[{"id":"r","parent_node_id":""},{"id":"b1","parent_node_id":"r"},{"id":"b2","parent_node_id":"b1"}],)"
              R"("list2":[{"id":"c2","parent_node_id":"c1"},{"id":"c1","parent_node_id":""}]})");

    // Without "url" the reply is refused, even though both lists are present and valid arrays.
    server.answer("e_lumora_app.php", R"({"code":"20000","data":{"version":4,"list1":[],"list2":[]}})");
    auto noUrl = run([](GameService& g, auto cb) { return g.getFreeEBookList(cb); });
    EXPECT_EQ(noUrl.calls, 1);
    EXPECT_FALSE(noUrl.result);
}

TEST_F(AnonymousActions, NoServerGivesNone) {
    // Nothing is expected to listen on this port, so the connection itself fails. The caller must
    // still be called once, with nothing.
    ConfigService::setServerAddress("http://127.0.0.1:1");
    auto o = run([](GameService& g, auto cb) { return g.getLevels(cb); });
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.result);
}

TEST_F(AnonymousActions, RepliesDroppedAfterATokenFailureCallNobody) {
    // The order matters: the first reply carries code 40009 and reaches its caller as nothing, and
    // from then on the same request calls nobody. The second run therefore expects zero calls, not
    // an empty result.
    engine::SceneManager::registerScene("TokenExpiredScene", [](engine::Scene&) {});
    server.answer("e_lumora_app.php", R"({"code":40009,"data":{}})");
    auto first = run([](GameService& g, auto cb) { return g.getLevels(cb); });
    EXPECT_EQ(first.calls, 1) << "the reply that set the rule is still handed over";
    EXPECT_FALSE(first.result);
    auto later = run([](GameService& g, auto cb) { return g.getLevels(cb); });
    EXPECT_EQ(later.calls, 0);
}

TEST(GameServiceMd5, MatchesTheKnownDigest) {
    EXPECT_EQ(GameService::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GameService::Md5Sum("teacher123"), engine::md5Hex("teacher123"));
    // Non-ASCII text must be hashed over the same bytes that a std::string of it holds, with no
    // conversion in between.
    EXPECT_EQ(GameService::Md5Sum("密码"), engine::md5Hex(std::string("密码")));
}

}  // namespace
