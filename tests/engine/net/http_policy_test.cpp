// The address policy, the log form of addresses, and the scripted transport that services use in
// their own tests.
#include <gtest/gtest.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/net/UrlPolicy.h"

using namespace engine::net;

namespace {

struct Scripted {
    FakeHttpTransport* fake;
    HttpClient client;
    Scripted() : fake(new FakeHttpTransport), client(std::unique_ptr<HttpTransport>(fake)) {}
    void pollTimes(int n) {
        for (int i = 0; i < n; ++i) client.poll();
    }
};

}  // namespace

TEST(HttpAddressPolicy, OnlyHttpsOrLoopbackHttpReachesTheTransport) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://cdn.example.com/pkg/12.zip?X-Amz-Signature=abc", true},
        {"HTTPS://cdn.example.com/a", true},
        {"https://127.0.0.1:8443/a", true},
        {"http://127.0.0.1:8080/php/api/user.php", true},
        {"http://127.9.0.1/a", true},
        {"http://localhost:5000/a", true},
        {"http://[::1]:5000/a", true},
        {"http://example.com/a", false},        // plain http off this machine
        {"http://127.0.0.1.example.com/a", false},
        {"http://10.0.0.2/a", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/a", false},
        {"market://details?q=pname:com.example", false},
        {"javascript:alert(1)", false},
        {"/relative/path", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(addressAllowed(c.url, &why), c.allowed) << c.url << " " << why;
        if (!c.allowed) {
            EXPECT_EQ(why.find("passwd"), std::string::npos);
        }
    }

    // Through the client: a refused address never reaches the transport and ends as a
    // connection error on the next poll, not inside the call.
    engine::LogCapture logs;
    for (const auto& c : cases) {
        Scripted s;
        s.fake->setHandler([](const HttpRequest&) { return FakeHttpTransport::ok("fine"); });
        int calls = 0;
        HttpResult got;
        auto req = s.client.get(c.url, [&](const HttpResult& r) {
            ++calls;
            got = r;
        });
        EXPECT_EQ(calls, 0);
        s.pollTimes(2);
        EXPECT_EQ(calls, 1) << c.url;
        EXPECT_EQ(s.fake->requests().size(), c.allowed ? 1u : 0u) << c.url;
        EXPECT_EQ(got.outcome, c.allowed ? HttpOutcome::Success : HttpOutcome::ConnectionError) << c.url;
    }
}

TEST(HttpAddressPolicy, LoggedAddressesLoseQueryAndCredentials) {
    EXPECT_EQ(urlForLog("https://cdn.example.com/res/12.zip?X-Amz-Credential=AK%2F1&X-Amz-Signature=f00"),
              "https://cdn.example.com/res/12.zip");
    EXPECT_EQ(urlForLog("https://user:secret@cdn.example.com/a.png#part"), "https://cdn.example.com/a.png");
    EXPECT_EQ(urlForLog("http://127.0.0.1:8080/x"), "http://127.0.0.1:8080/x");
    EXPECT_EQ(urlForLog("https://h/p?next=a@b"), "https://h/p");
    EXPECT_EQ(downloadErrorLine("HTTP/1.1 404 Not Found", "https://h/p/7.zip?sig=1"),
              "Error: HTTP/1.1 404 Not Found@https://h/p/7.zip");
}

TEST(FakeHttpTransport, ScriptsRepliesRecordsRequestsAndHoldsThemInFlight) {
    Scripted s;
    s.fake->on(HttpMethod::Post, "https://api.example.com/php/api/user.php", FakeHttpTransport::ok(R"({"code":"20000"})"));
    auto slow = FakeHttpTransport::status(500, R"({"code":"20000","data":[]})");
    slow.polls = 3;
    s.fake->on(HttpMethod::Get, "https://cdn.example.com/1.zip", slow);
    s.fake->on(HttpMethod::Get, "https://cdn.example.com/2.zip", FakeHttpTransport::fail("Could not resolve host"));

    std::vector<std::string> order;
    auto post = s.client.postJson("https://api.example.com/php/api/user.php", R"({"action":"a"})",
                                  [&](const HttpResult&) { order.push_back("post"); });
    auto one = s.client.get("https://cdn.example.com/1.zip", [&](const HttpResult&) { order.push_back("one"); });
    auto two = s.client.get("https://cdn.example.com/2.zip", [&](const HttpResult&) { order.push_back("two"); });
    auto none = s.client.get("https://cdn.example.com/3.zip", [&](const HttpResult&) { order.push_back("none"); });
    EXPECT_EQ(s.fake->inFlight(), 4u);

    s.pollTimes(1);
    EXPECT_EQ(order, (std::vector<std::string>{"post", "two", "none"}));
    EXPECT_FALSE(one->isDone());
    s.pollTimes(2);
    EXPECT_EQ(order.back(), "one");

    EXPECT_EQ(post->result().text(), R"({"code":"20000"})");
    EXPECT_EQ(one->result().outcome, HttpOutcome::ProtocolError);
    EXPECT_EQ(one->result().error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(one->result().text(), R"({"code":"20000","data":[]})");
    EXPECT_EQ(two->result().outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(two->result().error, "Could not resolve host");
    EXPECT_EQ(none->result().outcome, HttpOutcome::ConnectionError);

    ASSERT_EQ(s.fake->requests().size(), 4u);
    const HttpRequest& sent = s.fake->requests()[0];
    EXPECT_EQ(sent.method, HttpMethod::Post);
    EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), R"({"action":"a"})");
    ASSERT_EQ(sent.headers.size(), 1u);
    EXPECT_EQ(sent.headers[0], (Header{"Content-Type", "application/json"}));
}

TEST(FakeHttpTransport, SwappingTheTransportCancelsWhatIsInFlight) {
    Scripted s;
    auto held = FakeHttpTransport::ok("x");
    held.polls = 100;
    s.fake->setHandler([&](const HttpRequest&) { return held; });
    int calls = 0;
    auto req = s.client.get("https://cdn.example.com/a", [&](const HttpResult& r) {
        ++calls;
        EXPECT_EQ(r.error, kCancelledText);
    });
    s.client.setTransport(std::make_unique<FakeHttpTransport>());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(req->isDone());
    s.client.poll();
    EXPECT_EQ(calls, 1);
}

namespace {
engine::Routine fetchInto(HttpClient& client, std::string url, std::string& out, long& frame) {
    auto req = client.get(url);
    co_await req;
    out = req->result().text();
    frame = engine::Time::frameCount();
}
}  // namespace

TEST(FakeHttpTransport, ARoutineAwaitsARequestAcrossFrames) {
    engine::testkit::TestEngine te;
    Scripted s;
    auto reply = FakeHttpTransport::ok("package bytes");
    reply.polls = 3;
    s.fake->on(HttpMethod::Get, "https://cdn.example.com/12.zip", reply);
    int hook = engine::addFrameHook(engine::FramePhase::BeginFrame, "test http", [&] { s.client.poll(); });
    std::string got;
    long frame = 0;
    long started = engine::Time::frameCount();
    engine::startTask(fetchInto(s.client, "https://cdn.example.com/12.zip", got, frame));
    EXPECT_TRUE(te.runUntil([&] { return !got.empty(); }, 1.0f));
    engine::removeFrameHook(hook);
    EXPECT_EQ(got, "package bytes");
    EXPECT_GE(frame - started, 3);
}
