#pragma once
// The one shuffle of every word game (question orders, option slots, distractors, parts and
// letters): for each position i, swap it with a position drawn from the whole array. Every step
// draws from all n places, not only from i on, as the games have always shuffled.
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace wordgames {

template <class T>
void shuffleInPlace(std::vector<T>& a) {
    const int n = static_cast<int>(a.size());
    for (int i = 0; i < n; ++i) {
        int j = engine::Random::range(0, n);
        std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
    }
}

// 0, 1, ..., n - 1.
inline std::vector<int> identityOrder(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(i);
    return out;
}

}  // namespace wordgames
