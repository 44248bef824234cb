#pragma once
// What one camera (or one UI canvas) draws in a frame: quads gathered from every renderer with a
// sort key, then drawn in order. Sprite masks go first (they only mark the stencil); everything
// else is drawn back to front by sorting layer, order in layer, then depth (farther first), and
// in submission order when all of those tie. Sorting groups nest keys: a group sorts as one
// item among its neighbours, its members by their own keys inside it.
//
// Drawing merges items into as few draw calls as it may without changing the picture: each item
// goes one layer above the highest earlier item it overlaps on screen, items of one layer never
// overlap each other, so within a layer they are drawn grouped by state. On a software
// rasteriser each draw call costs far more than its pixels.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/RenderBatch.h"

namespace engine {

struct SortLevel {
    int layer = 0;       // index of the sorting layer (see SortingLayers)
    int order = 0;       // order in layer
    float depth = 0.0f;  // distance in front of the camera; farther is drawn first
    std::uint32_t id = 0;  // tells apart two groups that tie on the rest
};

struct SortKey {
    static constexpr int kMaxLevels = 4;
    std::array<SortLevel, kMaxLevels> levels{};
    int count = 1;

    static SortKey of(int layer, int order, float depth) {
        SortKey k;
        k.levels[0] = {layer, order, depth, 0};
        return k;
    }
    // The key of a member of a sorting group whose own key is `group`.
    SortKey inside(const SortLevel& member) const;
};

bool drawsBefore(const SortKey& a, const SortKey& b);

class RenderQueue {
public:
    // 4 vertices per quad; the texture is kept alive until the queue is cleared.
    void submit(const SortKey& key, const DrawState& state, const std::shared_ptr<Texture>& texture,
                const Vertex* vertices, std::size_t quadCount);
    // A sprite mask: marks the stencil where the texture's alpha is above cutoff.
    void submitMask(const std::shared_ptr<Texture>& texture, const Vertex* vertices, std::size_t quadCount,
                    float alphaCutoff);

    // Sorts and draws everything under the matrix (the batch is flushed at the end).
    void draw(RenderBatch& batch, const glm::mat4& viewProjection);
    void clear();
    bool empty() const { return items_.empty() && masks_.empty(); }
    std::size_t itemCount() const { return items_.size(); }
    std::size_t quadCount() const { return vertices_.size() / 4; }

private:
    struct Item {
        SortKey key;
        DrawState state;
        std::uint32_t seq;
        std::uint32_t first;  // first vertex
        std::uint32_t quads;
    };
    std::vector<Item> items_;
    std::vector<Item> masks_;
    std::vector<Vertex> vertices_;
    std::vector<std::shared_ptr<Texture>> keepAlive_;
    std::vector<std::uint32_t> order_;
    // Merging (kept between frames to reuse their memory).
    struct Placed {
        glm::vec2 lo, hi;
        int layer;
    };
    struct Group {
        int layer;
        DrawState state;
        std::uint32_t first, last;  // items, linked through next_
    };
    std::vector<std::vector<Placed>> cells_;
    std::vector<int> layerOf_;
    std::vector<std::uint32_t> next_;
    std::vector<Group> groups_;
    std::vector<std::vector<std::uint32_t>> layerGroups_;
};

}  // namespace engine
