// The curl-backed client against a real HTTP server on loopback, started by each test.
#include <httplib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/net/HttpClient.h"

using namespace engine::net;
using namespace std::chrono_literals;

namespace {

// Runs an HTTP server on its own thread while the test drives the client from the main one.
// Handlers run on server threads and often write to locals captured by reference, so a test should
// read those only after the request has finished.
class LoopbackServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The system picks a free port, so test programs running together do not clash.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The thread needs a moment before it accepts connections. The deadline makes a server
        // that never comes up fail the test instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server_.is_running());
    }
    void TearDown() override {
        release_ = true;  // lets stalled handlers return
        // The order matters: the flag is raised first, then the server is stopped, and the join
        // comes last because it waits for handlers that are still running.
        server_.stop();
        // If binding failed, the thread was never started, and joining it would throw.
        if (thread_.joinable()) thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Polls as a frame loop would, bounded by a real-time deadline.
    bool runUntil(HttpClient& client, const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before each poll and once more after the last, so a predicate
        // can also serve to sample state on each round.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client.poll();
            client.wait(5);
        }
        return true;
    }
    // True means only that the request ended within the limit; whether it succeeded is for the
    // caller to check in the result.
    bool finish(HttpClient& client, const HttpRequestPtr& req) {
        return runUntil(client, [&] { return req->isDone(); });
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> release_{false};
};

// Finds a port where a connection will be refused: binds a socket to port 0, reads back the number
// the system chose, then closes the socket.
int unusedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);  // nothing listens there now
    // The port is kept in network byte order and must be turned into host order before it goes
    // into a URL.
    return ntohs(a.sin_port);
}

}  // namespace

TEST_F(LoopbackServer, PostSendsTheJsonBodyWithItsContentType) {
    std::string gotBody, gotType, gotMethod;
    server_.Post("/php/api/user.php", [&](const httplib::Request& req, httplib::Response& res) {
        gotBody = req.body;
        gotType = req.get_header_value("Content-Type");
        gotMethod = req.method;
        res.set_content(R"({"code":"20000","data":[]})", "application/json");
    });
    engine::Json body;
    body["action"] = "get_class";
    body["access_token"] = "t0k";
    body["name"] = "Zoë";
    std::string text = body.dump();

    HttpClient client;
    int calls = 0;
    HttpResult seen;
    auto req = client.postJson(url("/php/api/user.php"), text, [&](const HttpResult& r) {
        ++calls;
        // The result is copied, so it can be examined after the callback has returned.
        seen = r;
    });
    ASSERT_TRUE(finish(client, req));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.ok());
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.text(), R"({"code":"20000","data":[]})");
    EXPECT_EQ(gotMethod, "POST");
    EXPECT_EQ(gotType, "application/json");
    // The members arrive in the order they were added and the name arrives as unescaped UTF-8, so
    // the body is the given text byte for byte.
    EXPECT_EQ(gotBody, R"({"action":"get_class","access_token":"t0k","name":"Zoë"})");
}

TEST_F(LoopbackServer, GetReportsProgressUpToTheWholeBody) {
    // Eight chunks of 32 KiB make 262144 bytes, enough steps for progress to be seen part way.
    constexpr std::size_t chunk = 32 * 1024, chunks = 8;
    server_.Get("/package.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(chunk * chunks, "application/zip",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The pauses spread the body over at least 140 ms. Without
                                     // them the client might see nothing between the start and the
                                     // end.
                                     if (offset > 0) std::this_thread::sleep_for(20ms);
                                     // Each chunk has its own letter: offset 65536 is chunk 2 and
                                     // gives c. The last byte must then be a + 7, or h, which
                                     // shows that the end of the body arrived in its place.
                                     std::string part(chunk, char('a' + offset / chunk));
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    HttpClient client;
    auto req = client.get(url("/package.zip"));
    std::vector<float> seen;
    // The predicate records the progress on each round of the loop, including the last one, when
    // the request is done.
    ASSERT_TRUE(runUntil(client, [&] {
        seen.push_back(req->progress());
        return req->isDone();
    }));
    ASSERT_TRUE(req->result().ok());
    EXPECT_EQ(req->result().body.size(), chunk * chunks);
    EXPECT_EQ(req->result().body.back(), 'a' + chunks - 1);
    EXPECT_FLOAT_EQ(req->progress(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.1f && p < 0.9f; }));
}

TEST_F(LoopbackServer, PutSendsTheBytesWithTheGivenContentType) {
    std::string gotBody, gotType, gotMethod;
    server_.Put("/upload/page.png", [&](const httplib::Request& req, httplib::Response& res) {
        gotBody = req.body;
        gotType = req.get_header_value("Content-Type");
        gotMethod = req.method;
        res.status = 200;
    });
    // The zero byte in the middle would cut the body short if it were handled as a C string, and
    // 255 shows that high bytes pass unchanged.
    Bytes png = {0x89, 'P', 'N', 'G', 0, 1, 2, 255};
    HttpClient client;
    auto req = client.put(url("/upload/page.png"), png, "png");
    ASSERT_TRUE(finish(client, req));
    EXPECT_TRUE(req->result().ok());
    EXPECT_EQ(gotMethod, "PUT");
    // The content type is sent as given, even though png is not a full MIME type.
    EXPECT_EQ(gotType, "png");
    EXPECT_EQ(gotBody, std::string(png.begin(), png.end()));
}

TEST_F(LoopbackServer, ManyRequestsRunAtOnceAndEachCallsBackOnce) {
    server_.Get(R"(/item/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        // Keeps the requests overlapping, so they finish close together and a mix-up between them
        // would show.
        std::this_thread::sleep_for(30ms);
        res.set_content("item " + req.matches[1].str(), "text/plain");
    });
    HttpClient client;
    constexpr int n = 12;
    std::vector<int> calls(n, 0);
    std::vector<std::string> bodies(n);
    std::vector<HttpRequestPtr> reqs;
    // The index is captured by value because the callback runs after the loop has moved on; calls
    // and bodies are captured by reference and outlive the requests.
    for (int i = 0; i < n; ++i)
        reqs.push_back(client.get(url("/item/" + std::to_string(i)), [&, i](const HttpResult& r) {
            ++calls[i];
            bodies[i] = r.text();
        }));
    // All twelve count as in flight before the first poll.
    EXPECT_EQ(client.inFlight(), std::size_t(n));
    ASSERT_TRUE(runUntil(client, [&] { return client.inFlight() == 0; }));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(calls[i], 1);
        EXPECT_EQ(bodies[i], "item " + std::to_string(i));
    }
    // Nothing is called twice by later polls.
    client.poll();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), n);
}

TEST_F(LoopbackServer, RefusedConnectionIsAConnectionErrorWithCurlsText) {
    HttpClient client;
    auto req = client.get("http://127.0.0.1:" + std::to_string(unusedPort()) + "/x");
    ASSERT_TRUE(finish(client, req));
    EXPECT_EQ(req->result().outcome, HttpOutcome::ConnectionError);
    // No response arrived, so there is no status code and it stays 0.
    EXPECT_EQ(req->result().status, 0);
    // Leaving out the first letter matches both Connect and connect, since the wording of curl's
    // message may vary.
    EXPECT_NE(req->result().error.find("onnect"), std::string::npos) << req->result().error;
}

// The body looks like a successful reply, but the HTTP status decides the outcome. The body is
// still kept, so a caller can read what the server said.
TEST_F(LoopbackServer, ErrorStatusIsAProtocolErrorThatKeepsTheBody) {
    server_.Post("/php/api/user.php", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(R"({"code":"20000","data":[]})", "application/json");
    });
    HttpClient client;
    auto req = client.postJson(url("/php/api/user.php"), "{}");
    ASSERT_TRUE(finish(client, req));
    EXPECT_EQ(req->result().outcome, HttpOutcome::ProtocolError);
    EXPECT_EQ(req->result().status, 500);
    EXPECT_EQ(req->result().error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(req->result().text(), R"({"code":"20000","data":[]})");
}

// The server promises 1000 bytes, sends 10 and then goes quiet while the connection stays open.
// Only a speed limit can end such a transfer early.
TEST_F(LoopbackServer, StalledServerIsCutByTheLowSpeedAbort) {
    server_.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "application/octet-stream",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write("0123456789", 10);
                                         return true;
                                     }
                                     std::this_thread::sleep_for(20ms);
                                     // Returning true without writing keeps the response open. It
                                     // ends when the client has gone away or when TearDown raises
                                     // the flag.
                                     return !release_ && sink.is_writable();
                                 });
    });
    HttpClient client;
    HttpLimits limits;
    // curl averages the speed over several seconds; a higher floor makes the few bytes sent
    // count as stalled at once.
    limits.lowSpeedBytesPerSecond = 100;
    // One second below the floor is enough to abort, which keeps the test well inside the 10
    // second limit of finish.
    limits.lowSpeedSeconds = 1;
    client.setLimits(limits);
    auto req = client.get(url("/stall"));
    ASSERT_TRUE(finish(client, req));
    EXPECT_EQ(req->result().outcome, HttpOutcome::ConnectionError);
    EXPECT_NE(req->result().error.find("too slow"), std::string::npos) << req->result().error;
}

// Four redirects: to a local file, to plain HTTP on another host, to a relative path on the same
// server, and one that answers a POST. The first two must be refused, although plain HTTP on
// loopback is accepted, as the other two show.
TEST_F(LoopbackServer, RedirectsAreFollowedOnlyToAllowedAddresses) {
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/to-plain-remote", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://example.com/package.zip");
    });
    server_.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/final?sig=1"); });
    server_.Get("/final", [](const httplib::Request&, httplib::Response& res) { res.set_content("landed", "text/plain"); });
    server_.Post("/form", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/final", 303); });

    HttpClient client;
    engine::LogCapture logs;
    for (const char* path : {"/to-file", "/to-plain-remote"}) {
        auto req = client.get(url(path));
        ASSERT_TRUE(finish(client, req));
        EXPECT_EQ(req->result().outcome, HttpOutcome::ConnectionError) << path;
        // The message must name the refusal. A failed connection would give the same outcome, so
        // the outcome alone would not prove that the redirect was blocked.
        EXPECT_NE(req->result().error.find("Redirect refused"), std::string::npos) << req->result().error;
    }
    auto hop = client.get(url("/hop"));
    ASSERT_TRUE(finish(client, hop));
    EXPECT_TRUE(hop->result().ok());
    EXPECT_EQ(hop->result().text(), "landed");

    auto form = client.postJson(url("/form"), "{}");  // 303: the next leg is a GET
    ASSERT_TRUE(finish(client, form));
    EXPECT_EQ(form->result().text(), "landed");
}

// The cap has to work in two ways: /sized announces 5000 bytes in its header, while /chunked gives
// no length, so its size is known only as the data comes in.
TEST_F(LoopbackServer, DownloadsOverTheSizeCapFail) {
    server_.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    server_.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 5000) {
                sink.done();
                return true;
            }
            // At 500 bytes a piece, the third one brings the total to 1500 and crosses the cap of
            // 1000.
            std::string part(500, 'y');
            sink.write(part.data(), part.size());
            return true;
        });
    });
    server_.Get("/small", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'z'), "application/octet-stream");
    });
    HttpClient client;
    HttpLimits limits;
    limits.maxDownloadBytes = 1000;
    client.setLimits(limits);
    for (const char* path : {"/sized", "/chunked"}) {
        auto req = client.get(url(path));
        ASSERT_TRUE(finish(client, req));
        EXPECT_EQ(req->result().outcome, HttpOutcome::ConnectionError) << path;
        EXPECT_EQ(req->result().error, kSizeCapText) << path;
    }
    auto small = client.get(url("/small"));
    ASSERT_TRUE(finish(client, small));
    EXPECT_TRUE(small->result().ok());
    // Exactly 1000 bytes against a cap of 1000 must pass, so the limit is inclusive.
    EXPECT_EQ(small->result().body.size(), 1000u);
}

TEST_F(LoopbackServer, CancelCallsBackOnceAndNeverAgain) {
    server_.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Holds the reply back for up to a second, so the request is still open when it is
        // cancelled, but gives up early once the fixture shuts down.
        for (int i = 0; i < 100 && !release_; ++i) std::this_thread::sleep_for(10ms);
        res.set_content("late", "text/plain");
    });
    // These are declared outside the client's scope because the client's destructor still runs a
    // callback that writes to calls.
    int calls = 0;
    std::string error;
    HttpRequestPtr kept;
    {
        HttpClient client;
        auto req = client.get(url("/slow"), [&](const HttpResult& r) {
            ++calls;
            error = r.error;
        });
        client.poll();
        req->cancel();
        // Cancelling takes effect at once: the request is done and its callback has run before
        // cancel returns, with no poll in between.
        EXPECT_TRUE(req->isDone());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, kCancelledText);
        for (int i = 0; i < 5; ++i) client.poll();
        EXPECT_EQ(calls, 1);

        // A request still in flight when its client ends is cancelled, also exactly once.
        kept = client.get(url("/slow"), [&](const HttpResult&) { ++calls; });
        client.poll();
    }
    // The second call came from the client's destructor at the end of the block.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(kept->isDone());
    // The handle outlives its client, and cancelling a finished request must do nothing, even with
    // the client gone.
    kept->cancel();
    EXPECT_EQ(calls, 2);
}
