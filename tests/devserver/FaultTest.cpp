// Injected faults: each kind changes the reply as the app's transport will meet it, only for the
// requests it targets, and only as often as it was asked to.
#include "DevServerFixture.h"

namespace devtest {

using FaultTest = DevServerTest;

TEST_F(FaultTest, EachKindChangesTheReplyOnce) {
    const std::string levels = R"({"action":"get_levels"})";
    // The reply without a fault is the measure for every case. The checks below hold a reference
    // to it, so it must live as long as they do.
    const std::string normal = postText("e_lumora_app.php", levels).body;
    struct Case {
        const char* kind;
        std::function<void(const Answer&)> check;
    };
    // A cut reply may reach the client as no reply at all or as a shorter body, so "truncate"
    // accepts both. For "delay" only the unchanged body is checked, not the time it took.
    const std::vector<Case> cases = {
        {"drop", [](const Answer& a) { EXPECT_EQ(a.status, 0); }},
        {"truncate", [&](const Answer& a) { EXPECT_TRUE(a.status == 0 || a.body.size() < normal.size()) << a.body; }},
        {"corrupt",
         [&](const Answer& a) {
             // The length stays the same, so only parsing shows the damage.
             EXPECT_EQ(a.body.size(), normal.size());
             EXPECT_TRUE(a.json.is_discarded()) << a.body;
         }},
        {"http500",
         [&](const Answer& a) {
             EXPECT_EQ(a.status, 500);
             // Only the status changes; the body is still the good reply, so a client that ignores
             // the status would accept it.
             EXPECT_EQ(a.body, normal);
         }},
        {"empty-array", [](const Answer& a) { EXPECT_EQ(a.body, "[]"); }},
        {"html",
         [](const Answer& a) {
             EXPECT_EQ(a.body.rfind("<!DOCTYPE html>", 0), 0u);
             EXPECT_TRUE(a.json.is_discarded());
         }},
        {"delay", [&](const Answer& a) { EXPECT_EQ(a.body, normal); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The same members are sent for every kind, so the 20 ms wait is there when "delay" comes
        // up.
        Answer set = admin("faults", {{"target", "e_lumora_app.php"}, {"kind", c.kind}, {"ms", 20}, {"count", 1}});
        ASSERT_EQ(set.status, 200) << set.body;
        // Another script is untouched, and does not use up the fault.
        EXPECT_EQ(codeText(post("version.php", {{"app_type", 5}, {"platform_type", 1}, {"app_version", "1"}})), "20000");
        // This request uses up the single count, and the next one must get the normal reply again.
        c.check(postText("e_lumora_app.php", levels));
        EXPECT_EQ(postText("e_lumora_app.php", levels).body, normal);
    }
}

TEST_F(FaultTest, FilesAndAllTargetsAndClearing) {
    const std::string url = server_->protocol().packageUrl(100);
    const std::string bytes = get(url).body;
    admin("faults", {{"target", "files"}, {"kind", "corrupt"}});
    Answer corrupt = get(url);
    EXPECT_EQ(corrupt.body.size(), bytes.size());
    // The size is right, so the damage shows only when the bytes are compared.
    EXPECT_NE(corrupt.body, bytes);
    // The target "files" covers downloads and leaves the scripts alone.
    EXPECT_EQ(codeText(post("e_lumora_app.php", {{"action", "get_levels"}})), "20000");
    EXPECT_NE(get(url).body, bytes);  // no count: it stays until cleared

    admin("faults", {{"clear", true}});
    EXPECT_EQ(get(url).body, bytes);

    // The count is shared by all targets: the login takes the first fault, the download the
    // second, and the third request is normal again.
    admin("faults", {{"target", "all"}, {"kind", "empty-array"}, {"count", 2}});
    EXPECT_EQ(postText("login.php", "{}").body, "[]");
    EXPECT_EQ(get(url).body, "[]");
    EXPECT_EQ(get(url).body, bytes);
    auto c = client();
    Answer list = answer(c.Get("/admin/faults", httplib::Headers{{"X-Admin-Key", "test-admin-key"}}));
    // A fault that is used up leaves the list, so nothing remains to be cleared.
    EXPECT_EQ(list.json["data"], Json::array());
}

TEST_F(FaultTest, FaultsAreWrittenAsFlagsOrJson) {
    std::string error;
    // The form is target:kind=milliseconds*count, so this text means that login.php answers 250 ms
    // late three times.
    auto f = devserver::FaultInjector::parse("login.php:delay=250*3", error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->target, "login.php");
    EXPECT_EQ(f->kind, devserver::FaultKind::Delay);
    EXPECT_EQ(f->delayMs, 250);
    EXPECT_EQ(f->remaining, 3);
    auto g = devserver::FaultInjector::parse("drop", error);
    ASSERT_TRUE(g);
    // With a kind alone the fault applies to all targets, and -1 stands for no count, which stays
    // until it is cleared.
    EXPECT_EQ(g->target, "all");
    EXPECT_EQ(g->remaining, -1);
    // An unknown kind, a target that is a path and a delay that isn't a number are each turned
    // down.
    for (const char* bad : {"login.php:explode", "../x:drop", "delay=abc", ""}) EXPECT_FALSE(devserver::FaultInjector::parse(bad, error)) << bad;
    // The admin call holds to the same rule and answers an unknown kind with an error envelope.
    Answer rejected = admin("faults", {{"kind", "explode"}});
    EXPECT_EQ(rejected.status, 400);
    expectFailure(rejected.json, 40001);
}

}  // namespace devtest
