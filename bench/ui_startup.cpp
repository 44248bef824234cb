// Time from exec to the first drawn frame of the engine demo scene: this program starts itself
// again as a child, which opens the offscreen GL device, builds the demo (fonts, controls, a list
// laid out, a sprite) and draws it; the parent measures from just before the exec to the moment
// the child reports the frame finished. Target: under 200 ms.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/DemoScene.h"

extern char** environ;

using namespace engine;

namespace {

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);  // one clock for both processes
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int child() {
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    auto device = RenderDevice::create(o);
    if (!device) return 1;
    EngineOptions e;
    e.headless = true;
    Engine::init(e);
    registerEngineDemoScene();
    SceneManager::loadScene(kEngineDemoScene);
    RenderSystem::install(device.get());
    Engine::step();  // the load happens at the end of this frame
    Engine::step();  // the first frame with the scene
    device->finish();
    std::printf("%lld\n", nowNs());
    return RenderSystem::stats().framesDrawn > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return child();
    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        char arg0[] = "bench_ui_startup", arg1[] = "--child";
        char* args[] = {arg0, arg1, nullptr};
        const long long t0 = nowNs();
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, args, environ) != 0) return 1;
        close(fds[1]);
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&fa);
        auto nl = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
        long long t1 = std::atoll(out.c_str() + (nl == std::string::npos ? 0 : nl + 1));
        if (t1 <= t0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the child drew no frame\n");
            return 1;
        }
        ms.push_back((t1 - t0) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("exec to first drawn frame of the demo scene: median %.1f ms, best %.1f ms, worst %.1f ms (7 runs)  "
                "target: under 200 ms (%s)\n",
                median, ms.front(), ms.back(), median < 200.0 ? "met" : "missed");
    return 0;
}
