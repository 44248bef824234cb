// Load check of the local web service: N concurrent clients post "get_levels" to an in-process
// devserver on loopback for a fixed time; prints requests per second, latency percentiles and the
// number of failed requests (exit status 1 when any failed). Bounded in clients and time, and it
// only ever talks to 127.0.0.1.
//
//   bench_devserver_load [--clients 200] [--seconds 10] [--server-threads N]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/io/Files.h"

namespace {

struct ClientResult {
    std::vector<std::uint32_t> micros;
    long failures = 0;
};

int argument(int argc, char** argv, const char* name, int fallback, int low, int high) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return std::clamp(std::atoi(argv[i + 1]), low, high);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = argument(argc, argv, "--clients", 200, 1, 1000);
    const int seconds = argument(argc, argv, "--seconds", 10, 1, 60);
    // httplib serves a kept-alive connection on one thread for its whole life, so the pool is sized
    // to the clients: what is measured is the service, not a queue in front of it.
    const int serverThreads = argument(argc, argv, "--server-threads", clients + 8, 2, 2048);

    const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("lumora-devserver-load-" + std::to_string(::getpid()))).string();
    engine::files::removeTree(dataDir);
    devserver::DevServerOptions options;
    options.dataDir = dataDir;
    options.contentDir = std::string(LUMORA_SOURCE_DIR) + "/content";
    options.threads = serverThreads;
    devserver::DevServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "devserver_load: the server did not start\n");
        return 1;
    }

    const std::string body = R"({"action":"get_levels"})";
    std::atomic<bool> go{false};
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1) + std::chrono::seconds(seconds);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            auto& r = results[static_cast<std::size_t>(c)];
            r.micros.reserve(200000);
            while (!go) std::this_thread::yield();
            while (std::chrono::steady_clock::now() < deadline) {
                auto t0 = std::chrono::steady_clock::now();
                auto res = client.Post("/php/api/e_lumora_app.php", body, "application/json");
                auto t1 = std::chrono::steady_clock::now();
                bool ok = res && res->status == 200 && res->body.rfind(R"({"code":"20000","data":[)", 0) == 0;
                if (!ok) {
                    if (r.failures++ == 0)
                        std::fprintf(stderr, "devserver_load: a request failed: %s\n",
                                     res ? ("status " + std::to_string(res->status)).c_str() : httplib::to_string(res.error()).c_str());
                }
                r.micros.push_back(static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count()));
            }
        });
    }
    // Clients start together, a second after the threads exist; the measured window is `seconds`.
    std::this_thread::sleep_until(deadline - std::chrono::seconds(seconds));
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.stop();
    engine::files::removeTree(dataDir);

    std::vector<std::uint32_t> all;
    long failures = 0;
    for (auto& r : results) {
        all.insert(all.end(), r.micros.begin(), r.micros.end());
        failures += r.failures;
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        if (all.empty()) return 0.0;
        return all[std::min(all.size() - 1, static_cast<std::size_t>(p * static_cast<double>(all.size())))] / 1000.0;
    };
    std::printf("devserver_load: %d clients posting get_levels for %.1f s (server threads %d)\n", clients, elapsed,
                serverThreads);
    std::printf("  requests %zu, failed %ld\n", all.size(), failures);
    std::printf("  throughput %.0f requests/s\n", static_cast<double>(all.size()) / elapsed);
    std::printf("  latency ms: p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", pct(0.50), pct(0.90), pct(0.99),
                all.empty() ? 0.0 : all.back() / 1000.0);
    return failures == 0 && !all.empty() ? 0 : 1;
}
