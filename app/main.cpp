// lumora: the app. Boots the engine (window or headless), registers every scene, opens the first
// one and runs the frame loop, or a script of steps against it.
#include <cstdio>
#include <memory>

#include "app/AppScenes.h"
#include "app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/ui/UiTestDriver.h"
#include "services/ConfigService.h"

namespace {
// Reduces an address to the part before the scripts' folder: "host/php/api/" loses its slash, then
// its suffix, and becomes "host", while "host/" becomes "host" too. Slashes go first, because the
// suffix is compared without one at the end.
std::string serverBase(std::string url) {
    // The address may be given with or without the scripts' folder.
    const std::string scripts = "/php/api";
    while (!url.empty() && url.back() == '/') url.pop_back();
    // The length test comes first because the subtraction is unsigned: for a shorter address it
    // would wrap to a huge position and compare would throw.
    if (url.size() >= scripts.size() && url.compare(url.size() - scripts.size(), scripts.size(), scripts) == 0)
        url.resize(url.size() - scripts.size());
    return url;
}
}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    auto options = parseOptions(argc, argv, &problem);
    if (!options) {
        std::fprintf(stderr, "lumora: %s\n%s", problem.c_str(), usageText().c_str());
        // Exit status 2 stands for input that cannot be used, such as a bad option, platform,
        // scene or script file. Status 1 means that no device could be opened or that a script
        // step failed.
        return 2;
    }
    if (options->help) {
        std::printf("%s", usageText().c_str());
        return 0;
    }
    // The folder has to be chosen before the next two lines, which create it and derive the
    // settings path from it.
    if (!options->dataDir.empty()) engine::files::setDataFolder(options->dataDir);
    engine::files::makeFolders(engine::files::dataFolder());
    engine::Settings::usePath(engine::files::join(engine::files::dataFolder(), "settings.json"));
    if (!options->server.empty()) ConfigService::setServerAddress(serverBase(options->server));
    if (!options->platform.empty()) {
        auto kind = engine::parsePlatformKind(options->platform);
        if (!kind) {
            std::fprintf(stderr, "lumora: unknown platform %s\n", options->platform.c_str());
            return 2;
        }
        engine::setPlatformKindOverride(*kind);
    }

    engine::EngineOptions eo;
    eo.headless = options->headless;
    eo.virtualClock = options->headless;
    engine::Engine::init(eo);

    engine::RenderDeviceOptions ro;
    ro.width = options->width;
    ro.height = options->height;
    ro.mode = options->headless ? engine::RenderMode::Headless : engine::RenderMode::Window;
    auto device = engine::RenderDevice::create(ro);
    if (!device) {
        std::fprintf(stderr, "lumora: cannot open a %s\n", options->headless ? "headless frame" : "window");
        return 1;
    }
    engine::Input::install();
    // The wait arrives in seconds and is cut to whole milliseconds, so 0.0165 becomes 16 and
    // anything under a millisecond becomes 0.
    engine::Engine::setIdleWaiter([](double s) { engine::Input::waitForEvent(static_cast<int>(s * 1000)); });
    // The render system gets a plain pointer; ownership stays with device in this function, which
    // has to outlive that use.
    engine::RenderSystem::install(device.get());
    installAppSystems();
    registerAppScenes();

    // A scene named on the command line wins. The default is looked up among the registered
    // scenes, so this has to follow registerAppScenes.
    std::string first = options->scene.empty() ? firstSceneName() : options->scene;
    if (!engine::SceneManager::loadScene(first)) return 2;

    int status = 0;
    if (!options->script.empty()) {
        engine::UiTestDriver driver;
        // The runner works through the driver, which is declared first and therefore destroyed
        // after it.
        auto runner = engine::testkit::ScriptRunner::fromFile(options->script, driver, &problem);
        if (!runner) {
            std::fprintf(stderr, "lumora: %s\n", problem.c_str());
            status = 2;
        } else {
            auto result = runner->runToEnd();
            if (result.ok) {
                std::printf("script: %d steps passed\n", result.stepsRun);
            } else {
                std::fprintf(stderr, "script failed: %s\n", result.message.c_str());
                status = 1;
            }
        }
    } else {
        engine::Engine::run();
    }

    // The order matters: settings are saved after the engine has shut down, so changes made during
    // shutdown are written too, and the render system lets go of the device before it is
    // destroyed.
    engine::Engine::shutdown();
    engine::Settings::save();
    engine::RenderSystem::uninstall();
    device.reset();
    return status;
}
