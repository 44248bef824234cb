#pragma once
// Cuts simple polygons into convex pieces that Box2D can hold (at most 8 corners each).
#include <vector>

#include <glm/glm.hpp>

namespace engine::physics {

// Twice the signed area: positive when the corners run anticlockwise.
float signedArea2(const std::vector<glm::vec2>& poly);
bool isConvex(const std::vector<glm::vec2>& poly);  // corners anticlockwise
// Convex pieces of a simple polygon (either winding). Empty when it has no area or crosses itself
// so badly that no cut is found.
std::vector<std::vector<glm::vec2>> convexPieces(std::vector<glm::vec2> poly, int maxCorners = 8);

}  // namespace engine::physics
