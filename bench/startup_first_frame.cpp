// Start-up of the app against the local web service: the time from exec of `lumora` to its first
// drawn frame of "StartUp Scene", and its resident memory at that screen. Each run starts the app
// on a fresh data folder (so it shows the user agreement and fetches the global package, as a first
// start does) against an in-process devserver on loopback. The app runs headless with a script
// that logs a line once a frame of the scene has been drawn, then waits until this program has
// read the memory figures. The same binary opening the engine's demo scene is the baseline.
//
//   bench_startup_first_frame [--lumora PATH] [--runs N]
// Targets: under 250 ms and under 100 MiB.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/io/Files.h"
#include "engine/ui/DemoScene.h"

extern char** environ;

namespace {

const char* kMarker = "[script] bench: first frame drawn";

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Kilobytes of a "VmRSS:" style line of /proc/PID/status, or -1.
long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return -1;
}

std::string defaultLumora() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "lumora";
    return (self.parent_path().parent_path() / "app" / "lumora").string();
}

struct Sample {
    double ms = 0;
    long rssKb = 0;
    long peakKb = 0;
    bool ok = false;
};

// One start: exec, wait for the marker on the app's log, read its memory, let it finish.
Sample startOnce(const std::string& lumora, const std::string& server, const std::string& scene,
                 const std::string& work) {
    Sample out;
    engine::files::removeTree(work);
    engine::files::makeFolders(work + "/data");
    const std::string done = work + "/measured";
    const std::string script = work + "/bench.txt";
    {
        std::ofstream s(script);
        s << "expect-scene " << scene << "\nframes 1\nlog bench: first frame drawn\n"
          << "timeout 30\ncapture DONE " << done << " (measured)\n";
    }
    int fds[2];
    if (pipe(fds) != 0) return out;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);  // the log goes to stderr
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<std::string> args = {lumora, "--headless", "--server", server, "--data-dir", work + "/data",
                                     "--scene", scene, "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const long long t0 = nowNs();
    pid_t pid = 0;
    if (posix_spawn(&pid, lumora.c_str(), &fa, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "startup_first_frame: cannot start %s\n", lumora.c_str());
        close(fds[0]);
        close(fds[1]);
        posix_spawn_file_actions_destroy(&fa);
        return out;
    }
    close(fds[1]);
    std::string log;
    char buf[4096];
    const long long giveUp = t0 + 30LL * 1000000000LL;
    while (nowNs() < giveUp) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, static_cast<std::size_t>(n));
        if (log.find(kMarker) != std::string::npos) {
            out.ms = (nowNs() - t0) / 1e6;
            out.rssKb = statusKb(pid, "VmRSS:");
            out.peakKb = statusKb(pid, "VmHWM:");
            out.ok = out.rssKb > 0;
            break;
        }
    }
    std::ofstream(done) << "measured\n";
    // Drain the rest of the log so the app never blocks on a full pipe while it finishes.
    while (read(fds[0], buf, sizeof buf) > 0) {
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    if (!out.ok) std::fprintf(stderr, "startup_first_frame: %s drew no frame; its log:\n%s\n", scene.c_str(), log.c_str());
    return out;
}

struct Summary {
    double medianMs = 0, bestMs = 0, worstMs = 0;
    double medianRssMiB = 0, peakMiB = 0;
};

Summary summarise(std::vector<Sample> samples) {
    Summary s;
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
    s.medianMs = samples[samples.size() / 2].ms;
    s.bestMs = samples.front().ms;
    s.worstMs = samples.back().ms;
    std::vector<long> rss;
    for (auto& x : samples) {
        rss.push_back(x.rssKb);
        s.peakMiB = std::max(s.peakMiB, x.peakKb / 1024.0);
    }
    std::sort(rss.begin(), rss.end());
    s.medianRssMiB = rss[rss.size() / 2] / 1024.0;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lumora = defaultLumora();
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lumora") == 0) lumora = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::clamp(std::atoi(argv[++i]), 1, 50);
    }
    if (access(lumora.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "startup_first_frame: no app at %s (give --lumora PATH)\n", lumora.c_str());
        return 1;
    }

    const std::string root =
        (std::filesystem::temp_directory_path() / ("lumora-startup-bench-" + std::to_string(::getpid()))).string();
    engine::files::removeTree(root);
    devserver::DevServerOptions options;
    options.dataDir = root + "/server";
    options.contentDir = std::string(LUMORA_SOURCE_DIR) + "/content";
    devserver::DevServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "startup_first_frame: the devserver did not start\n");
        return 1;
    }

    std::vector<Sample> startUp, demo;
    // One start of each first, unmeasured: the page cache then holds the binary and the assets.
    startOnce(lumora, server.apiUrl(), "StartUp Scene", root + "/warm");
    startOnce(lumora, server.apiUrl(), engine::kEngineDemoScene, root + "/warm");
    for (int r = 0; r < runs; ++r) {
        auto a = startOnce(lumora, server.apiUrl(), "StartUp Scene", root + "/run");
        auto b = startOnce(lumora, server.apiUrl(), engine::kEngineDemoScene, root + "/run");
        if (!a.ok || !b.ok) {
            server.stop();
            engine::files::removeTree(root);
            return 1;
        }
        startUp.push_back(a);
        demo.push_back(b);
    }
    server.stop();
    engine::files::removeTree(root);

    const Summary s = summarise(startUp);
    const Summary d = summarise(demo);
    std::printf("StartUp Scene, exec to first drawn frame: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)  "
                "target: under 250 ms (%s)\n",
                s.medianMs, s.bestMs, s.worstMs, runs, s.medianMs < 250.0 ? "met" : "missed");
    std::printf("StartUp Scene, resident memory at that frame: median %.1f MiB, peak %.1f MiB  target: under 100 MiB (%s)\n",
                s.medianRssMiB, s.peakMiB, s.medianRssMiB < 100.0 ? "met" : "missed");
    std::printf("baseline, the engine demo scene from the same binary: median %.1f ms, %.1f MiB  ratio %.2fx time, "
                "%.2fx memory\n",
                d.medianMs, d.medianRssMiB, s.medianMs / d.medianMs, s.medianRssMiB / d.medianRssMiB);
    return 0;
}
