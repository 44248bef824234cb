/*
 * Collects quads and sprite masks during a frame and replays them through a RenderBatch in an
 * order that needs few draw calls. submit and submitMask copy vertices into one shared array and
 * keep items that refer to it by index. draw sorts the items by key, gives each a layer above
 * whatever it overlaps, groups equal states within a layer and sends the groups out layer by
 * layer. It leaves the queue's contents alone; clear empties them and lets the textures go.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

// Works on a copy: a key of one level gets the member at levels[1] and a count of 2.
SortKey SortKey::inside(const SortLevel& member) const {
    SortKey k = *this;
    if (k.count < kMaxLevels) k.levels[k.count++] = member;
    else k.levels[kMaxLevels - 1] = member;  // deeper nesting sorts by the innermost group only
    return k;
}

// Compares level by level from the outermost, and the first difference decides. With equal layer
// and order, depth 10 draws before depth 5. Equal keys give false both ways, which lets the stable
// sort keep submission order.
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
    // The vertices are referred to by index, since vertices_ may move as it grows.
    Item item{key, state, static_cast<std::uint32_t>(items_.size()), static_cast<std::uint32_t>(vertices_.size()),
              static_cast<std::uint32_t>(quadCount)};
    // The state carries only a raw pointer, so keepAlive_ must hold the texture until clear. Only
    // the last entry is compared, which is enough to avoid repeats in a run of one texture.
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
    // Replacing with 1 instead of incrementing means overlapping masks still leave 1 in the
    // stencil.
    state.stencilWrite = StencilWrite::Replace;
    state.stencilRef = 1;
    Item item{SortKey{}, state, static_cast<std::uint32_t>(masks_.size()), static_cast<std::uint32_t>(vertices_.size()),
              static_cast<std::uint32_t>(quadCount)};
    if (texture) keepAlive_.push_back(texture);
    // The cut-off travels in the vertices, not in the state, so masks with different cut-offs can
    // have equal state. 0.5 becomes 127.5 and rounds to 128.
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
    // Indices are sorted instead of the items, so layerOf_ and next_ can be addressed by item
    // index.
    std::iota(order_.begin(), order_.end(), 0u);
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return drawsBefore(items_[a].key, items_[b].key); });

    // Layers: one above the highest earlier item overlapping on screen (through a coarse grid of
    // cells over normalised device coordinates); an item that writes the stencil, or cannot be
    // boxed, sits alone above everything before it.
    constexpr int kCellsX = 48, kCellsY = 27;
    cells_.resize(kCellsX * kCellsY);
    for (auto& c : cells_) c.clear();
    layerOf_.assign(items_.size(), 0);
    int floorLayer = 0, topLayer = -1;
    for (std::uint32_t i : order_) {
        const Item& it = items_[i];
        glm::vec2 lo{1e30f}, hi{-1e30f};
        bool barrier = it.state.stencilWrite != StencilWrite::Keep;
        for (std::uint32_t v = it.first; v < it.first + it.quads * 4 && !barrier; ++v) {
            glm::vec4 c = viewProjection * glm::vec4(vertices_[v].position, 1.0f);
            if (c.w <= 1e-6f) barrier = true;  // crosses the camera plane: no sensible screen box
            glm::vec2 p = glm::vec2(c) / c.w;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (barrier) {
            // With topLayer at 2, the barrier takes layer 3 and later items start at 4. It needs
            // no entry in the grid, because floorLayer already keeps them above it.
            layerOf_[i] = floorLayer = topLayer + 1;
            topLayer = floorLayer;
            floorLayer += 1;
            continue;
        }
        // Maps -1..1 to a cell: 0 gives column 24 of 48, and 1 would give 48 but is clamped to 47.
        // Boxes beyond the screen edge fall into the border cells.
        auto cellOf = [](float v, int n) { return std::clamp(static_cast<int>((v * 0.5f + 0.5f) * n), 0, n - 1); };
        const int x0 = cellOf(lo.x, kCellsX), x1 = cellOf(hi.x, kCellsX);
        const int y0 = cellOf(lo.y, kCellsY), y1 = cellOf(hi.y, kCellsY);
        // Rises past each overlapping box found at or above it: overlaps on layers 0 and 2 end at
        // 3 in whichever order they are met. Boxes that merely touch at an edge may share a layer.
        int layer = floorLayer;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (const Placed& p : cells_[static_cast<std::size_t>(y * kCellsX + x)])
                    if (p.layer >= layer && lo.x < p.hi.x && hi.x > p.lo.x && lo.y < p.hi.y && hi.y > p.lo.y)
                        layer = p.layer + 1;
        // Entered in every cell it covers, so a later overlapping box meets it in at least one of
        // them.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y * kCellsX + x)].push_back({lo, hi, layer});
        layerOf_[i] = layer;
        topLayer = std::max(topLayer, layer);
    }

    // Groups of equal state per layer, items in their order inside a group.
    groups_.clear();
    // ~0u marks the end of a group's chain.
    next_.assign(items_.size(), ~0u);
    layerGroups_.resize(static_cast<std::size_t>(topLayer + 1));
    for (auto& l : layerGroups_) l.clear();
    for (std::uint32_t i : order_) {
        auto& inLayer = layerGroups_[static_cast<std::size_t>(layerOf_[i])];
        std::uint32_t found = ~0u;
        for (std::uint32_t g : inLayer)
            if (groups_[g].state == items_[i].state) {
                found = g;
                break;
            }
        if (found == ~0u) {
            inLayer.push_back(static_cast<std::uint32_t>(groups_.size()));
            groups_.push_back({layerOf_[i], items_[i].state, i, i});
        } else {
            next_[groups_[found].last] = i;
            groups_[found].last = i;
        }
    }
    // Points into groups_, which no longer grows from here on.
    const DrawState* lastState = nullptr;
    auto drawGroup = [&](const Group& g) {
        for (std::uint32_t i = g.first; i != ~0u; i = next_[i]) {
            const Item& it = items_[i];
            batch.drawQuads(it.state, &vertices_[it.first], it.quads);
        }
        lastState = &g.state;
    };
    // If two layers both hold states A and B, they are drawn A, B, B, A, which makes three runs
    // instead of four.
    for (auto& inLayer : layerGroups_) {
        // The group that continues the last draw call goes first.
        std::size_t lead = inLayer.size();
        for (std::size_t k = 0; lastState && k < inLayer.size(); ++k)
            if (groups_[inLayer[k]].state == *lastState) lead = k;
        if (lead < inLayer.size()) drawGroup(groups_[inLayer[lead]]);
        for (std::size_t k = 0; k < inLayer.size(); ++k)
            if (k != lead) drawGroup(groups_[inLayer[k]]);
    }
    // The batch's commands hold raw texture pointers, so they must be sent before clear releases
    // the textures.
    batch.flush();
}

void RenderQueue::clear() {
    items_.clear();
    masks_.clear();
    vertices_.clear();
    keepAlive_.clear();
}

}  // namespace engine
