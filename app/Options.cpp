/*
 * Turns the command line into an AppOptions and holds the help text. parseOptions goes through the
 * arguments once, left to right; an option either sets a flag or takes the next argument as its
 * value. It stops at the first problem, and an option given twice keeps the later value. Scene
 * names, platform kinds and paths are passed on as typed, for the caller to check.
 */
#include "app/Options.h"

#include <cstdlib>

std::string usageText() {
    return "Usage: lumora [options]\n"
           "  --server URL      web service address, ending in /php/api/ (default http://127.0.0.1:8080/php/api/)\n"
           "  --data-dir DIR    persistent data folder (default $XDG_DATA_HOME/lumora)\n"
           "  --headless        no window: offscreen drawing and a virtual clock\n"
           "  --script FILE     run the steps in FILE, then exit; non-zero at the first failed step\n"
           "  --scene NAME      open this scene first (developers)\n"
           "  --platform KIND   pretend to run on KIND (android, ios, editor-windows, editor-macos, desktop)\n"
           "  --size WxH        window or frame size in pixels (default 1920x1080)\n"
           "  --help            this text\n";
}

// The problem pointer must not be null, since every failure writes through it. On success the
// string is left untouched.
std::optional<AppOptions> parseOptions(int argc, char** argv, std::string* problem) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            // Taking a value also moves i past it, so the loop does not read it as an option.
            // Whatever comes next is taken, even if it starts with dashes.
            if (i + 1 >= argc) {
                *problem = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--server") {
            if (!value(o.server)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--platform") {
            if (!value(o.platform)) return std::nullopt;
        } else if (a == "--size") {
            std::string s;
            if (!value(s)) return std::nullopt;
            auto x = s.find('x');
            if (x == std::string::npos) {
                *problem = "--size takes WxH";
                return std::nullopt;
            }
            // atoi gives 0 when it finds no number, so "x720" yields a width of 0 and is turned
            // away by the minimum of 64 below.
            o.width = std::atoi(s.substr(0, x).c_str());
            o.height = std::atoi(s.substr(x + 1).c_str());
            if (o.width < 64 || o.height < 64) {
                *problem = "--size is too small";
                return std::nullopt;
            }
        } else {
            *problem = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}
