#pragma once
// The app's command line.
#include <optional>
#include <string>

struct AppOptions {
    std::string server;   // the web service's base address, ending in "/php/api/"
    std::string dataDir;  // the persistent data folder
    bool headless = false;
    std::string script;   // steps to run, then exit (non-zero on the first failed expectation)
    std::string scene;    // the scene to open first (developers)
    std::string platform; // platform kind override (tests): android, ios, editor-windows, ...
    int width = 1920, height = 1080;
    bool help = false;
};

// None, with the problem in *problem, for a command line that cannot be read.
std::optional<AppOptions> parseOptions(int argc, char** argv, std::string* problem);
std::string usageText();
