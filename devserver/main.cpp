// lumora-devserver: the local web service for development, demos and end-to-end tests.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "engine/core/Log.h"

namespace {

// Printed to stdout for --help and to stderr after a usage mistake. It is separate from the
// parsing in main, so a new option has to be added in both places.
const char* const USAGE = R"(Usage: lumora-devserver --data-dir DIR [options]

The local web service of Lumora, on 127.0.0.1 only.

  --port N              port to listen on; 0 (the default) picks a free one
  --data-dir DIR        the database, built packages and uploaded pages (made if missing)
  --seed DIR            the sample content folder holding catalog.json (default: the tree's content/)
  --token-ttl SECONDS   lifetime of an access token (default 86400)
  --threads N           request threads (default 64)
  --fault SPEC          inject a fault; SPEC is [TARGET:]KIND[=MS][*COUNT], TARGET a script name
                        (login.php ...), "files" or "all", KIND one of delay, drop, truncate,
                        corrupt, http500, empty-array, html; may be repeated
  --admin-key KEY       key of the /admin/ endpoint (default: random, written to DIR/admin.key)
  --port-file FILE      write the port to FILE once listening
  --verbose             one log line per request
  --help                this text

Once listening it prints "lumora-devserver listening on http://127.0.0.1:PORT/php/api/".
)";

// Written by the signal handler and read by the loop in main, so it has to be atomic for the loop
// to see the change.
std::atomic<bool> g_stop{false};

// Only sets the flag. Stopping the server takes work that is not allowed inside a signal handler,
// so main does it after its loop ends.
void onSignal(int) { g_stop = true; }

// The whole text must be a number. "80" passes, "80x" fails because parsing stops at the x, and an
// empty text fails because parsing does not move at all.
bool number(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}

}  // namespace

// Returns 0 after --help or a normal stop, 1 if the server could not start, and 2 for a mistake on
// the command line.
int main(int argc, char** argv) {
    devserver::DevServerOptions options;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. On failure the message is already printed and the caller just
        // returns.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lumora-devserver: %s needs a value\n%s", a.c_str(), USAGE);
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--port" || a == "--token-ttl" || a == "--threads") {
            if (!value(v)) return 2;
            // --port takes 0 to 65535, where 0 asks for a free port. The other two must be at
            // least 1, so "--threads 0" is refused.
            if (!number(v, n) || n < 0 || (a == "--port" && n > 65535) || (a != "--port" && n == 0)) {
                std::fprintf(stderr, "lumora-devserver: %s takes a whole number, not \"%s\"\n", a.c_str(), v);
                return 2;
            }
            if (a == "--port") options.port = static_cast<int>(n);
            else if (a == "--token-ttl") options.tokenTtlSeconds = n;
            else options.threads = static_cast<int>(n);
        } else if (a == "--data-dir" || a == "--seed" || a == "--admin-key" || a == "--port-file" || a == "--fault") {
            // Given twice, an option keeps its last value, except --fault, which adds to a list.
            if (!value(v)) return 2;
            if (a == "--data-dir") options.dataDir = v;
            else if (a == "--seed") options.contentDir = v;
            else if (a == "--admin-key") options.adminKey = v;
            else if (a == "--port-file") portFile = v;
            else {
                std::string error;
                auto f = devserver::FaultInjector::parse(v, error);
                // On failure parse gives no fault and leaves the reason in error.
                if (!f) {
                    std::fprintf(stderr, "lumora-devserver: %s\n", error.c_str());
                    return 2;
                }
                options.faults.push_back(*f);
            }
        } else {
            std::fprintf(stderr, "lumora-devserver: unknown option %s\n%s", a.c_str(), USAGE);
            return 2;
        }
    }
    if (options.dataDir.empty()) {
        std::fprintf(stderr, "lumora-devserver: --data-dir is required\n%s", USAGE);
        return 2;
    }

    devserver::DevServer server(options);
    if (!server.start()) {
        engine::error("lumora-devserver: could not start");
        return 1;
    }
    // Written after start() because with --port 0 the real port is known only then. The file's
    // appearance also tells a waiting script that the server is up.
    if (!portFile.empty()) {
        if (std::FILE* f = std::fopen(portFile.c_str(), "w")) {
            std::fprintf(f, "%d\n", server.port());
            std::fclose(f);
        }
    }
    std::printf("lumora-devserver listening on %s\n", server.apiUrl().c_str());
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for this line
    // might not see it while the server runs.
    std::fflush(stdout);

    // Ctrl+C and an ordinary termination request both end the loop below within about 100 ms, so
    // server.stop() runs before the process exits.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    engine::log("lumora-devserver: stopped");
    return 0;
}
