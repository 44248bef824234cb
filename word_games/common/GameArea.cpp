/*
 * Works out the width shown on screen: 16 units at x scale 0.5 give 8.
 */
#include "word_games/common/GameArea.h"

#include "engine/core/Transform.h"

namespace wordgames {

float GameArea::worldWidth() const { return size.x * transform().lossyScale().x; }

}  // namespace wordgames
