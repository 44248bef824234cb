#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

SortKey SortKey::inside(const SortLevel& member) const {
    SortKey k = *this;
    if (k.count < kMaxLevels) k.levels[k.count++] = member;
    else k.levels[kMaxLevels - 1] = member;  // deeper nesting sorts by the innermost group only
    return k;
}

bool drawsBefore(const SortKey& a, const SortKey& b) {
    int n = std::min(a.count, b.count);
    for (int i = 0; i < n; ++i) {
        const SortLevel& x = a.levels[i];
        const SortLevel& y = b.levels[i];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        if (x.depth != y.depth) return x.depth > y.depth;
        if (x.id != y.id) return x.id < y.id;
    }
    return false;
}

void RenderQueue::submit(const SortKey& key, const DrawState& state, const std::shared_ptr<Texture>& texture,
                         const Vertex* vertices, std::size_t quadCount) {
    if (quadCount == 0) return;
    Item item{key, state, static_cast<std::uint32_t>(items_.size()), static_cast<std::uint32_t>(vertices_.size()),
              static_cast<std::uint32_t>(quadCount)};
    item.state.texture = texture.get();
    if (texture && (keepAlive_.empty() || keepAlive_.back() != texture)) keepAlive_.push_back(texture);
    vertices_.insert(vertices_.end(), vertices, vertices + quadCount * 4);
    items_.push_back(item);
}

void RenderQueue::submitMask(const std::shared_ptr<Texture>& texture, const Vertex* vertices, std::size_t quadCount,
                             float alphaCutoff) {
    if (quadCount == 0) return;
    DrawState state;
    state.texture = texture.get();
    state.material = Material::Mask;
    state.stencilWrite = StencilWrite::Replace;
    state.stencilRef = 1;
    Item item{SortKey{}, state, static_cast<std::uint32_t>(masks_.size()), static_cast<std::uint32_t>(vertices_.size()),
              static_cast<std::uint32_t>(quadCount)};
    if (texture) keepAlive_.push_back(texture);
    auto cutoff = static_cast<std::uint8_t>(std::lround(std::clamp(alphaCutoff, 0.0f, 1.0f) * 255.0f));
    for (std::size_t i = 0; i < quadCount * 4; ++i) {
        Vertex v = vertices[i];
        v.extra.a = cutoff;
        vertices_.push_back(v);
    }
    masks_.push_back(item);
}

void RenderQueue::draw(RenderBatch& batch, const glm::mat4& viewProjection) {
    batch.begin(viewProjection);
    for (const Item& m : masks_) batch.drawQuads(m.state, &vertices_[m.first], m.quads);
    order_.resize(items_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return drawsBefore(items_[a].key, items_[b].key); });
    for (std::uint32_t i : order_) {
        const Item& it = items_[i];
        batch.drawQuads(it.state, &vertices_[it.first], it.quads);
    }
    batch.flush();
}

void RenderQueue::clear() {
    items_.clear();
    masks_.clear();
    vertices_.clear();
    keepAlive_.clear();
}

}  // namespace engine
