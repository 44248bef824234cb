// Pre-loading an activity of 40 words (a 512 x 512 PNG and a 2 s Ogg each) from the content
// store: from opening "PreLoadingScene" until the activity's scene is open. Frames run back to
// back here; the app paces them at 60 a second, so the time at that pace is printed too (each
// picture is followed by a one-frame wait). Target: under 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/render/Texture.h"
#include "engine/testing/TestEngine.h"
#include "services/GameService.h"
#include "services/HttpService.h"
#include "services/PreLoadingController.h"
#include "services/ServiceScenes.h"

using Clock = std::chrono::steady_clock;
using engine::Json;

namespace {

constexpr int kWords = 40;
constexpr int kLesson = 10;
constexpr int kActivity = 1001;
constexpr int kRuns = 5;

// A drawing-like picture: flat regions with edges, as the word pictures are.
std::vector<std::uint8_t> picture(int seed) {
    auto t = engine::Texture::create(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            int dx = x - 256 - seed, dy = y - 256;
            bool inside = dx * dx + dy * dy < 150 * 150;
            t->setPixel(x, y, inside ? engine::Color(0.9f, 0.3f + 0.01f * (seed % 50), 0.2f, 1.0f)
                                     : engine::Color(0.95f, 0.95f, 0.85f, (x / 64 + y / 64) % 2 ? 1.0f : 0.0f));
        }
    return t->encodePng();
}

void makeLesson() {
    std::string folder = GameService::getResourceFolderPath(kLesson);
    auto sound = engine::files::readBytes(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/game/word_2s.ogg");
    Json words = Json::array();
    for (int i = 0; i < kWords; ++i) {
        int id = 100 + i;
        std::string dir = folder + "/word/" + std::to_string(id) + "/";
        engine::files::writeBytes(dir + "w.png", picture(i));
        engine::files::writeBytes(dir + "w.ogg", *sound);
        words.push_back(Json{{"id", id},
                             {"word", "word" + std::to_string(i)},
                             {"file_list", Json::array({Json{{"type", 1}, {"path", "w.png"}}, Json{{"type", 3}, {"path", "w.ogg"}}})}});
    }
    Json config = {{"id", std::to_string(kLesson)},
                   {"version", "1"},
                   {"game_list", Json::array({Json{{"id", kActivity}, {"game_type", 41}, {"word_list", words}}})}};
    engine::files::writeText(folder + "/config.json", config.dump(1));
}

}  // namespace

int main() {
    engine::LogCapture quiet;  // each word logs its paths
    engine::testkit::TestEngine te;
    resetSingletonsForTests();
    HttpService::resetForTests();
    registerServiceScenes();
    engine::SceneManager::registerScene("Menu", [](engine::Scene& s) { s.create("Menu"); });
    makeLesson();
    te.load("Menu");
    auto* game = GameService::Instance();

    std::vector<double> times;
    long frames = 0;
    double longest = 0;
    for (int r = 0; r < kRuns; ++r) {
        game->current_game_object = Json{{"id", kActivity}, {"parent_node_id", kLesson}, {"type", 41}};
        auto t0 = Clock::now();
        engine::SceneManager::loadScene(PreLoadingController::kSceneName);
        frames = 0;
        do {
            auto f0 = Clock::now();
            engine::Engine::step();
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - f0).count());
            ++frames;
        } while (engine::SceneManager::activeSceneName() != "SpotTheWord" && frames < 100000);
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (game->dContainer.size() != kWords) {
            std::fprintf(stderr, "pre-loading gave %zu words\n", game->dContainer.size());
            return 1;
        }
        engine::SceneManager::loadScene("Menu");
        engine::Engine::step();
    }
    std::sort(times.begin(), times.end());
    std::printf("pre-loading %d words (512x512 PNG + 2 s Ogg each), %d runs\n", kWords, kRuns);
    std::printf("  back-to-back frames: best %.1f ms, median %.1f ms (%ld frames, longest %.1f ms)\n",
                times.front() * 1e3, times[times.size() / 2] * 1e3, frames, longest * 1e3);
    // At 60 frames a second a frame lasts at least 1/60 s; longer frames count as they are.
    double paced = std::max(times[times.size() / 2], frames / 60.0);
    std::printf("  at 60 frames a second: about %.0f ms (target < 1000)\n", paced * 1e3);
    return 0;
}
