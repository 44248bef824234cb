/*
 * Passes the registration on to spot the word's scene.
 */
#include "word_games/common/WordGameScenes.h"

#include "word_games/spot_the_word/SpotTheWordScene.h"

void registerWordGames() { registerSpotTheWord(); }
