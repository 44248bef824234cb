#pragma once
// The quad batcher: quads of four vertices with full 3D positions, drawn under one
// view-projection matrix, merged into as few draw calls as their state allows. No back-face
// culling (cards turn over), alpha blending, and stencil tests for sprite masks. On the null device
// it only counts. 3D meshes, lights and fog will come as further materials and a depth-tested
// mesh path beside the quads; nothing here assumes z is flat.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

// Corners in the order bottom-left, top-left, top-right, bottom-right.
struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    Color32 color{255, 255, 255, 255};
    // Text: the outline colour. Masks: alpha is the cut-off below which a pixel is not part of the mask.
    Color32 extra{0, 0, 0, 0};
};

enum class Material : std::uint8_t {
    Sprite,  // texture × vertex colour
    Text,    // glyph atlas: red = face coverage, green = outline coverage
    Mask,    // writes the stencil where the texture's alpha passes the cut-off; no colour
};

enum class BlendMode : std::uint8_t { Alpha, Additive, Opaque };

enum class StencilTest : std::uint8_t {
    Off,
    Inside,   // drawn only where the stencil is not zero (inside a mask)
    Outside,  // drawn only where the stencil is zero
    Equal,    // stencil == ref (nested UI masks)
};

enum class StencilWrite : std::uint8_t { Keep, Increment, Decrement, Replace };

struct ScissorRect {
    int x = 0, y = 0, width = 0, height = 0;  // frame pixels, origin bottom-left
    bool operator==(const ScissorRect&) const = default;
};

struct DrawState {
    Texture* texture = nullptr;  // none: plain white
    Material material = Material::Sprite;
    BlendMode blend = BlendMode::Alpha;
    StencilTest stencilTest = StencilTest::Off;
    StencilWrite stencilWrite = StencilWrite::Keep;
    std::uint8_t stencilRef = 0;
    std::optional<ScissorRect> scissor;
    bool operator==(const DrawState&) const = default;
};

struct BatchStats {
    long drawCalls = 0;
    long quads = 0;
    long stateChanges = 0;
};

class RenderBatch {
public:
    RenderBatch();
    ~RenderBatch();
    RenderBatch(const RenderBatch&) = delete;
    RenderBatch& operator=(const RenderBatch&) = delete;

    // Starts drawing under a matrix; flushes what was queued under the previous one.
    void begin(const glm::mat4& viewProjection);
    void setViewProjection(const glm::mat4& viewProjection);
    const glm::mat4& viewProjection() const { return viewProjection_; }
    // quadCount quads: 4 vertices each.
    void drawQuads(const DrawState& state, const Vertex* vertices, std::size_t quadCount);
    void drawQuad(const DrawState& state, const Vertex (&corners)[4]) { drawQuads(state, corners, 1); }
    // Sends what is queued to GL: one upload, then one draw call per run of equal state.
    void flush();
    void end() { flush(); }

    const BatchStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

private:
    struct Command {
        DrawState state;
        std::size_t firstQuad;
        std::size_t quads;
    };
    bool ensureGl();
    void ensureIndices(std::size_t quads);
    void applyState(const DrawState& s, bool opaque);

    glm::mat4 viewProjection_{1.0f};
    std::vector<Vertex> vertices_;
    std::vector<Command> commands_;
    BatchStats stats_;
    // GL objects, made on first use under the live context, and the state last set on it.
    unsigned generation_ = 0;
    static constexpr int kMaterials = 3;
    struct Program {
        unsigned id = 0;
        int viewProj = -1;
        unsigned long matrixFlush = 0;  // the flush whose matrix it holds
    };
    std::array<Program, kMaterials> programs_{};
    unsigned long flushCount_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t indexCapacity_ = 0;  // quads
    std::shared_ptr<Texture> white_;
    struct Applied {
        bool valid = false;
        unsigned texture = 0;
        int material = -1;
        int blend = -1;  // BlendMode, or 3 for opaque-by-content
        StencilTest stencilTest = StencilTest::Off;
        StencilWrite stencilWrite = StencilWrite::Keep;
        std::uint8_t stencilRef = 0;
        bool stencilOn = false;
        std::optional<ScissorRect> scissor;
        bool colorMask = true;
    } applied_;
};

}  // namespace engine
