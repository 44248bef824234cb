#pragma once
// The engine's random numbers; seedable so that tests are repeatable.
#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(std::uint32_t s);
    // An int in [a, b); a when the range is empty.
    static int range(int a, int b);
    // A float in [a, b].
    static float range(float a, float b);
    // A float in [0, 1].
    static float value();
};

}  // namespace engine
