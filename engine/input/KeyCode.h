#pragma once
// Keys by the codes SDL gives them (layout keys: the character, others: the scan code with bit 30
// set), so device events need no table; names are SDL's key names plus a few aliases.
#include <cstdint>
#include <string>

namespace engine {

enum class KeyCode : std::int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1 = '1',
    Alpha9 = '9',
    A = 'a',
    C = 'c',
    D = 'd',
    S = 's',
    V = 'v',
    W = 'w',
    X = 'x',
    Z = 'z',
    Delete = 127,
    F1 = (1 << 30) | 58,
    Home = (1 << 30) | 74,
    PageUp = (1 << 30) | 75,
    End = (1 << 30) | 77,
    PageDown = (1 << 30) | 78,
    RightArrow = (1 << 30) | 79,
    LeftArrow = (1 << 30) | 80,
    DownArrow = (1 << 30) | 81,
    UpArrow = (1 << 30) | 82,
    KeypadEnter = (1 << 30) | 88,
    LeftControl = (1 << 30) | 224,
    LeftShift = (1 << 30) | 225,
    LeftAlt = (1 << 30) | 226,
    RightControl = (1 << 30) | 228,
    RightShift = (1 << 30) | 229,
    RightAlt = (1 << 30) | 230,
    Back = (1 << 30) | 270,  // the phone's back key
};

// The key of a printable character ('a' for 'a' and 'A').
KeyCode keyForChar(char c);
// "Escape", "Return", "Enter", "Space", "Left", "a", "F1", "Back", ... (case-insensitive);
// KeyCode::None when the name is unknown.
KeyCode keyFromName(const std::string& name);
std::string keyName(KeyCode key);

}  // namespace engine
