#pragma once
// What the shell widgets read and write of the state that outlives a scene (GameService).
//
// Clears GameService's win flag (`game_win`), which a finished game sets so that its scene
// stops moving under the win screen; leaving the win screen must clear it or the next game
// starts frozen.
void clearGameWinFlag();
