// A lesson package of 50 MiB in about 1,000 files, served by the local web service:
//  1. check-and-download (GameService.checkVersionUsingKey with no version recorded: download,
//     unpack beside the folder, swap in) against `curl -o` of the same address, same run.
//     Target: at least 0.8 times curl's throughput.
//  2. unpacking the downloaded archive (GameService.unpackPackage, sliced over frames) against
//     `unzip -q` of the same archive, same run. Target: at most 1.2 times unzip's time.
// Both report the longest frame while the service works (target: under 33 ms).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/HttpService.h"
#include "services/RemoteFileService.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::Json;

namespace {

constexpr int kWords = 499;                   // a picture and a sound each, plus the lesson's own files
constexpr std::size_t kTotal = 50u << 20;     // bytes of word media in all
constexpr int kUnit = 100;
constexpr int kRuns = 3;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample content with the first unit's spot-the-word activity given kWords words whose
// media (already-compressed data, so random bytes) make up kTotal bytes.
std::string makeContent(const std::string& dir) {
    fs::copy(std::string(LUMORA_SOURCE_DIR) + "/content", dir, fs::copy_options::recursive);
    Json catalog = *engine::parseJson(*engine::files::readText(dir + "/catalog.json"));
    std::mt19937_64 rng(7);
    std::size_t mean = kTotal / (2 * kWords);
    Json ids = Json::array();
    for (int i = 0; i < kWords; ++i) {
        int id = 5000 + i;
        std::string base = "media/bench/w" + std::to_string(id);
        for (const char* ext : {".png", ".ogg"}) {
            std::size_t size = mean / 2 + rng() % mean;
            std::string bytes(size, '\0');
            for (auto& c : bytes) c = static_cast<char>(rng());
            engine::files::writeText(dir + "/" + base + ext, bytes);
        }
        catalog["words"].push_back(Json{{"id", id}, {"word", "w" + std::to_string(id)},
                                        {"picture", base + ".png"}, {"sound", base + ".ogg"}});
        ids.push_back(id);
    }
    for (auto& level : catalog["levels"])
        for (auto& unit : level["units"])
            if (unit["id"] == kUnit) unit["activities"][0]["words"] = ids;
    engine::files::writeText(dir + "/catalog.json", catalog.dump(1));
    return dir;
}

struct Frames {
    double longest = 0;
    long count = 0;
    long over33 = 0;  // frames of 33 ms or more
};

// Steps frames until done() holds, timing each.
template <class Pred>
Frames pumpUntil(Pred done) {
    Frames f;
    while (!done()) {
        auto t0 = Clock::now();
        engine::Engine::step();
        double t = seconds(Clock::now() - t0);
        if (t >= 0.033) ++f.over33;
        f.longest = std::max(f.longest, t);
        ++f.count;
    }
    return f;
}

struct Caller : engine::Behaviour {};

}  // namespace

int main() {
    engine::LogCapture quiet;  // the service's per-step log lines would swamp the figures
    std::string work = engine::testkit::makeTempFolder("lumora-bench-content");
    std::string content = makeContent(work + "/content");

    engine::testkit::TestEngine te;
    resetSingletonsForTests();
    HttpService::resetForTests();

    devserver::DevServerOptions o;
    o.dataDir = work + "/devserver";
    o.contentDir = content;
    o.threads = 8;
    o.adminKey = "bench";
    devserver::DevServer server(o);
    if (!server.start()) {
        std::fprintf(stderr, "devserver did not start\n");
        return 1;
    }
    ConfigService::setServerAddress(server.baseUrl());

    engine::SceneManager::registerScene("Menu", [](engine::Scene& s) { s.create("Canvas").add<Caller>(); });
    te.load("Menu");
    auto* game = GameService::Instance();

    Json unit;
    {
        bool done = false;
        auto c = engine::startTask(game->getFreeUnits(10, [&](std::optional<Json> units) {
            done = true;
            if (units)
                for (auto& u : *units)
                    if (u["id"] == kUnit) unit = u;
        }));
        pumpUntil([&] { return done; });
    }
    if (!unit.is_object()) {
        std::fprintf(stderr, "no unit %d in the devserver's reply\n", kUnit);
        return 1;
    }
    const std::string url = unit["url"].get<std::string>();
    const std::string curlOut = work + "/curl.zip";

    double bestCurl = 1e9, bestCheck = 1e9, bestFetch = 1e9, longestCheckFrame = 0, longestFetchFrame = 0;
    long checkFrames = 0;
    for (int r = 0; r < kRuns; ++r) {
        fs::remove(curlOut);
        auto t0 = Clock::now();
        if (run({"curl", "-s", "-f", "-o", curlOut, url}) != 0) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        bestCurl = std::min(bestCurl, seconds(Clock::now() - t0));

        // The transport's part alone: the package into memory.
        bool fetched = false;
        t0 = Clock::now();
        auto d = engine::startTask(RemoteFileService::Instance()->downloadFileByte(
            url, [&](std::optional<std::vector<std::uint8_t>> b) { fetched = b.has_value(); }));
        Frames df = pumpUntil([&] { return !d.running(); });
        if (!fetched) {
            std::fprintf(stderr, "download failed\n");
            return 1;
        }
        bestFetch = std::min(bestFetch, seconds(Clock::now() - t0));
        longestFetchFrame = std::max(longestFetchFrame, df.longest);

        // Nothing recorded and no folder: the whole road of a first visit.
        engine::Settings::deleteKey(ConfigService::PREMIUM_UNIT_COVER_PREFKEY);
        engine::files::removeTree(GameService::getResourceFolderPath(kUnit));
        std::optional<bool> ok;
        auto* canvas = te.find("Canvas");
        t0 = Clock::now();
        auto c = canvas->get<Caller>()->startCoroutine(game->checkVersionUsingKey(
            unit, ConfigService::PREMIUM_UNIT_COVER_PREFKEY, GameService::getResourceFolderPath(kUnit), canvas,
            [&](bool v) { ok = v; }));
        Frames f = pumpUntil([&] { return !c.running(); });
        double t = seconds(Clock::now() - t0);
        if (ok != true) {
            std::fprintf(stderr, "check-and-download failed\n");
            return 1;
        }
        bestCheck = std::min(bestCheck, t);
        longestCheckFrame = std::max(longestCheckFrame, f.longest);
        checkFrames = f.count;
        pumpUntil([&, n = 0]() mutable { return ++n > 30; });  // the replaced folder's removal
    }
    auto size = static_cast<double>(fs::file_size(curlOut));
    std::size_t files = 0;
    for (auto it = fs::recursive_directory_iterator(GameService::getResourceFolderPath(kUnit));
         it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) ++files;

    std::printf("package: %.1f MiB, %zu files (%s)\n", size / (1 << 20), files, url.c_str());
    std::printf("curl -o:             %7.1f ms  %7.1f MiB/s\n", bestCurl * 1e3, size / (1 << 20) / bestCurl);
    std::printf("download into memory:%7.1f ms  %7.1f MiB/s  (longest frame %.1f ms)\n", bestFetch * 1e3,
                size / (1 << 20) / bestFetch, longestFetchFrame * 1e3);
    std::printf("check-and-download:  %7.1f ms  %7.1f MiB/s  (%ld frames, longest %.1f ms)\n", bestCheck * 1e3,
                size / (1 << 20) / bestCheck, checkFrames, longestCheckFrame * 1e3);
    std::printf("  throughput ratio:  %.2f x curl (target >= 0.8)\n", bestCurl / bestCheck);

    // Unpacking alone, from the bytes curl fetched.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(*engine::files::readBytes(curlOut));
    double bestUnzip = 1e9, bestOurs = 1e9, longestUnpackFrame = 0;
    long unpackFrames = 0, unpackSlow = 0;
    for (int r = 0; r < kRuns; ++r) {
        std::string dir = work + "/unzip";
        engine::files::removeTree(dir);
        auto t0 = Clock::now();
        if (run({"unzip", "-q", "-o", curlOut, "-d", dir}) != 0) {
            std::fprintf(stderr, "unzip failed\n");
            return 1;
        }
        bestUnzip = std::min(bestUnzip, seconds(Clock::now() - t0));

        // Over an existing version, as an update does: unpack beside it, swap, remove the old.
        std::optional<bool> ok;
        t0 = Clock::now();
        auto c = engine::startTask(game->unpackPackage(bytes, GameService::getResourceFolderPath(kUnit),
                                                       [&](bool v) { ok = v; }));
        Frames f = pumpUntil([&] { return !c.running(); });
        double t = seconds(Clock::now() - t0);
        if (ok != true) {
            std::fprintf(stderr, "unpack failed\n");
            return 1;
        }
        bestOurs = std::min(bestOurs, t);
        // The old version's removal runs in later frames; they count for the longest frame too.
        Frames after = pumpUntil([&, n = 0]() mutable { return ++n > 60; });
        longestUnpackFrame = std::max({longestUnpackFrame, f.longest, after.longest});
        unpackFrames += f.count + after.count;
        unpackSlow += f.over33 + after.over33;
    }
    std::printf("unzip -q:            %7.1f ms\n", bestUnzip * 1e3);
    std::printf("unpackPackage:       %7.1f ms  (longest frame %.1f ms; %ld of %ld frames at 33 ms or more;\n"
                "                     the old version is removed in later frames, counted too)\n",
                bestOurs * 1e3, longestUnpackFrame * 1e3, unpackSlow, unpackFrames);
    std::printf("  time ratio:        %.2f x unzip (target <= 1.2)\n", bestOurs / bestUnzip);

    engine::net::HttpClient::shared().cancelAll();
    engine::files::removeTree(work);
    return 0;
}
