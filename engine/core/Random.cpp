/*
 * Draws every number from one shared generator, randomly seeded on first use; seed() restarts it
 * on a repeatable sequence.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::seed(std::uint32_t s) { gen().seed(s); }

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Both ends are inclusive here, hence b - 1: range(0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(a, b - 1)(gen());
}

float Random::range(float a, float b) {
    if (b <= a) return a;
    float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(gen());
    return a + (b - a) * t;
}

float Random::value() { return range(0.0f, 1.0f); }

}  // namespace engine
