/*
 * Turns characters and key names into key codes and codes back into names. The numbers are SDL's
 * own, so conversion to and from SDL is a plain cast. A name is tried as an alias, then as a
 * single character, then against SDL's key names.
 */
#include "engine/input/KeyCode.h"

#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace engine {

// The casts below rely on equal numbers, so a mismatch must stop the build. F1, for example, is
// bit 30 plus scan code 58.
static_assert(static_cast<std::int32_t>(KeyCode::RightArrow) == SDLK_RIGHT);
static_assert(static_cast<std::int32_t>(KeyCode::UpArrow) == SDLK_UP);
static_assert(static_cast<std::int32_t>(KeyCode::KeypadEnter) == SDLK_KP_ENTER);
static_assert(static_cast<std::int32_t>(KeyCode::LeftControl) == SDLK_LCTRL);
static_assert(static_cast<std::int32_t>(KeyCode::RightAlt) == SDLK_RALT);
static_assert(static_cast<std::int32_t>(KeyCode::Back) == SDLK_AC_BACK);
static_assert(static_cast<std::int32_t>(KeyCode::Home) == SDLK_HOME);
static_assert(static_cast<std::int32_t>(KeyCode::F1) == SDLK_F1);

// The step through unsigned char matters: std::tolower is undefined for negative values, which a
// plain char above 127 may have.
KeyCode keyForChar(char c) {
    return static_cast<KeyCode>(std::tolower(static_cast<unsigned char>(c)));
}

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

KeyCode keyFromName(const std::string& name) {
    // Short forms such as "ctrl" are not SDL key names (SDL says "Left Ctrl"), so they are matched
    // first.
    static const std::map<std::string, KeyCode> aliases = {
        {"enter", KeyCode::Return},       {"return", KeyCode::Return},   {"esc", KeyCode::Escape},
        {"escape", KeyCode::Escape},      {"space", KeyCode::Space},     {"left", KeyCode::LeftArrow},
        {"right", KeyCode::RightArrow},   {"up", KeyCode::UpArrow},      {"down", KeyCode::DownArrow},
        {"back", KeyCode::Back},          {"ac back", KeyCode::Back},    {"backspace", KeyCode::Backspace},
        {"tab", KeyCode::Tab},            {"delete", KeyCode::Delete},   {"home", KeyCode::Home},
        {"end", KeyCode::End},            {"shift", KeyCode::LeftShift}, {"ctrl", KeyCode::LeftControl},
        {"control", KeyCode::LeftControl}, {"alt", KeyCode::LeftAlt},    {"keypad enter", KeyCode::KeypadEnter},
    };
    if (name.empty()) return KeyCode::None;
    auto it = aliases.find(lower(name));
    if (it != aliases.end()) return it->second;
    if (name.size() == 1) return keyForChar(name[0]);
    SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    // The result may have no enumerator: "F5" gives a valid code that the enum does not list.
    return k == SDLK_UNKNOWN ? KeyCode::None : static_cast<KeyCode>(k);
}

std::string keyName(KeyCode key) {
    const char* n = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
    return n ? n : "";
}

}  // namespace engine
