#pragma once
// The win screen an activity shows at its end (on the scene object "Canvas - WinScreen"): its
// button stays hidden until the game is won, then shows with the win sound; a tap goes back to
// the unit menu.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Button;
class Canvas;
}  // namespace engine

class WinCanvasController : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Canvas - WinScreen";

    engine::Ref<engine::Canvas> win_can;  // kept for the scenes that set it
    engine::Ref<engine::Button> win_button;
    engine::Ref<engine::AudioSource> win_aud;

    void awake() override;
    void start() override;
    // Shows the button and plays the win sound (GameService.gameWin calls it by name).
    void gameWin();
    // Clears the win flag and opens "Unit Menu".
    void gameWinClicked();
    engine::Routine playWinSound();
};
