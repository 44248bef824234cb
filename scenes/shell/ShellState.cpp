/*
 * Lowers the win flag on the game service, or does nothing without a service.
 */
#include "scenes/shell/ShellState.h"

#include "services/GameService.h"

void clearGameWinFlag() {
    if (auto* service = GameService::Instance()) service->game_win = false;
}
