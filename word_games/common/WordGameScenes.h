#pragma once
// Registers the word games' scenes; the app calls it once at start-up.
void registerWordGames();
