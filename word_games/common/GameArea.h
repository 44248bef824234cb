#pragma once
// The rectangle a game's play happens in, in world units around its object: the scene fits the
// game to narrow screens by its width, and characters land at its height.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace wordgames {

class GameArea : public engine::Component {
public:
    GameArea() = default;
    explicit GameArea(glm::vec2 size) : size(size) {}
    GameArea(const GameArea&) = default;
    LUMORA_CLONEABLE(GameArea)

    glm::vec2 size{16.0f, 9.0f};
    // Width as it shows: the size times the object's scale.
    float worldWidth() const;
};

}  // namespace wordgames
