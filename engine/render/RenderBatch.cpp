/*
 * Collects quads in memory and sends them to GL in one go. drawQuads appends vertices and merges
 * neighbouring calls of equal state into one command; flush uploads everything, then sets state
 * and draws command by command, in the order of the calls. A new matrix flushes first, so quads
 * are drawn with the matrix that was set when they were added. GL objects are made by the first
 * flush that finds a context and again when the context generation changes.
 */
#include "engine/render/RenderBatch.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlContext.h"

namespace engine {

namespace {

// Quads per draw call at most: 16-bit indices address 65,536 vertices.
constexpr std::size_t kMaxQuads = 16384;

// Locations 0 to 3 must match the attribute pointers set in ensureGl.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aExtra;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vExtra;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
    vExtra = aExtra;
}
)";

// One program per material, from one source: a branch on a uniform would cost every pixel on a
// software rasteriser.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
in vec4 vExtra;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
#if MATERIAL == 0
    fragColor = t * vColor;
#elif MATERIAL == 1
    float face = t.r * vColor.a;
    float edge = max(t.g, t.r) * vExtra.a * vColor.a;
    float a = face + edge * (1.0 - face);
    vec3 rgb = a > 0.0 ? (vColor.rgb * face + vExtra.rgb * edge * (1.0 - face)) / a : vec3(0.0);
    fragColor = vec4(rgb, a);
#else
    if (t.a * vColor.a <= vExtra.a) discard;
    fragColor = vec4(1.0);
#endif
}
)";

}  // namespace

RenderBatch::RenderBatch() {
    vertices_.reserve(4096);
    commands_.reserve(256);
}

RenderBatch::~RenderBatch() {
    // After a context change the same numbers may name other objects, so they are deleted only
    // under the generation that made them.
    if (gl::available() && generation_ == gl::generation() && programs_[0].id) {
        for (auto& p : programs_) glDeleteProgram(p.id);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

bool RenderBatch::ensureGl() {
    if (!gl::available()) return false;
    if (programs_[0].id && generation_ == gl::generation()) return true;
    generation_ = gl::generation();
    // The remembered state and index capacity describe the previous context's objects. Kept, they
    // would make applyState and ensureIndices skip work that the new objects need.
    applied_ = {};
    indexCapacity_ = 0;
    for (int m = 0; m < kMaterials; ++m) {
        // The version line must come before anything else in a shader, so the shared source leaves
        // it out and it is put in front here with the material number. Material 0 multiplies
        // texture and colour, 1 lays the fill over the outline, and the last discards by alpha.
        // For 1, a fill of 0.5 over an edge of 1 gives alpha 0.5 + 1 * 0.5 = 1.
        const std::string fs = "#version 300 es\n#define MATERIAL " + std::to_string(m) + "\n" + kFragmentShader;
        Program& p = programs_[static_cast<std::size_t>(m)];
        p.id = gl::compileProgram(kVertexShader, fs.c_str(), "quads/" + std::to_string(m));
        if (!p.id) return false;
        p.viewProj = glGetUniformLocation(p.id, "uViewProj");
        // glUniform1i acts on the program in use. The sampler stays on unit 0, the unit applyState
        // activates, so setting it once per program is enough.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, extra)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);  // part of the vertex array's state
    glBindVertexArray(0);

    // Used where a command has no texture: white times the vertex colour is the vertex colour, so
    // plain quads need no program of their own.
    white_ = Texture::create(1, 1);
    white_->fill(Color::white());
    white_->apply();
    gl::checkErrors("RenderBatch setup");
    return true;
}

// The index pattern is the same for any content, so the buffer is refilled only when it has to
// grow. Capacity starts at 4096 and doubles: 5000 quads give 8192. vao_ must be bound, as the
// upload goes to the element buffer that it holds.
void RenderBatch::ensureIndices(std::size_t quads) {
    if (quads <= indexCapacity_) return;
    std::size_t cap = std::max<std::size_t>(4096, indexCapacity_);
    while (cap < quads) cap *= 2;
    std::vector<std::uint32_t> indices(cap * 6);
    for (std::size_t q = 0; q < cap; ++q) {
        auto b = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* i = &indices[q * 6];
        // Quad 2 starts at vertex 8 and gives 8, 9, 10 and 8, 10, 11. The triangles share the
        // diagonal from the first corner to the third, so corners must be given in order around
        // the quad.
        i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    indexCapacity_ = cap;
}

void RenderBatch::begin(const glm::mat4& viewProjection) {
    flush();
    viewProjection_ = viewProjection;
}

void RenderBatch::setViewProjection(const glm::mat4& viewProjection) {
    flush();
    viewProjection_ = viewProjection;
}

void RenderBatch::drawQuads(const DrawState& state, const Vertex* vertices, std::size_t quadCount) {
    if (quadCount == 0) return;
    // Read before the vertices are appended, so it is the index of this call's first quad. Only
    // the last command is a candidate for merging; joining an earlier one would change what is
    // drawn on top.
    const std::size_t first = vertices_.size() / 4;
    if (!commands_.empty() && commands_.back().state == state) {
        commands_.back().quads += quadCount;
    } else {
        commands_.push_back({state, first, quadCount});
        ++stats_.stateChanges;
    }
    vertices_.insert(vertices_.end(), vertices, vertices + quadCount * 4);
    stats_.quads += static_cast<long>(quadCount);
}

// Compares the wanted state with applied_ and calls GL mostly for what differs. flush clears valid
// before its first command, so that command sets a known baseline.
void RenderBatch::applyState(const DrawState& s, bool opaque) {
    Applied& a = applied_;
    if (!a.valid) {
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The defaults of Applied have to agree with the calls just made, or a change needed below
        // would be taken as already done.
        a = {};
        a.valid = true;
    }
    Texture* tex = s.texture ? s.texture : white_.get();
    unsigned id = tex->glHandle();  // uploads pending pixels; binds the texture
    a.texture = id;

    const int material = static_cast<int>(s.material);
    if (material != a.material) {
        Program& p = programs_[static_cast<std::size_t>(material)];
        glUseProgram(p.id);
        // Each program keeps its own uniforms. The flush number shows whether this one already has
        // the current matrix, so it is sent once per flush to each program used.
        if (p.matrixFlush != flushCount_) {
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection_));
            p.matrixFlush = flushCount_;
        }
        a.material = material;
    }
    // Blending costs a software rasteriser much: opaque pictures at full alpha skip it.
    const int blend = opaque ? 3 : static_cast<int>(s.blend);
    if (blend != a.blend) {
        switch (blend) {
            case static_cast<int>(BlendMode::Alpha):
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5
                // * 0.5 = 0.75, where weighting the source alpha by itself would give 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case static_cast<int>(BlendMode::Additive):
                glEnable(GL_BLEND);
                // Adds light to the colour and leaves the target's alpha as it was.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            default: glDisable(GL_BLEND); break;
        }
        a.blend = blend;
    }
    // A mask marks the stencil buffer without showing. Its shader discards pixels outside the
    // shape, so these leave the stencil unchanged too.
    const bool colorMask = s.material != Material::Mask;
    if (colorMask != a.colorMask) {
        glColorMask(colorMask, colorMask, colorMask, colorMask);
        a.colorMask = colorMask;
    }
    const bool stencilOn = !(s.stencilTest == StencilTest::Off && s.stencilWrite == StencilWrite::Keep);
    if (stencilOn != a.stencilOn) {
        if (stencilOn) glEnable(GL_STENCIL_TEST);
        else glDisable(GL_STENCIL_TEST);
        a.stencilOn = stencilOn;
        // The complement cannot equal the wanted reference, so the comparison that follows finds a
        // difference.
        a.stencilRef = static_cast<std::uint8_t>(~s.stencilRef);  // force the functions below
    }
    if (stencilOn && (s.stencilTest != a.stencilTest || s.stencilWrite != a.stencilWrite || s.stencilRef != a.stencilRef)) {
        switch (s.stencilTest) {
            case StencilTest::Off: glStencilFunc(GL_ALWAYS, s.stencilRef, 0xFF); break;
            // Inside and Outside ask just whether the stencil is non-zero, so they compare with 0
            // and leave stencilRef aside.
            case StencilTest::Inside: glStencilFunc(GL_NOTEQUAL, 0, 0xFF); break;
            case StencilTest::Outside: glStencilFunc(GL_EQUAL, 0, 0xFF); break;
            case StencilTest::Equal: glStencilFunc(GL_EQUAL, s.stencilRef, 0xFF); break;
        }
        GLenum op = GL_KEEP;
        switch (s.stencilWrite) {
            case StencilWrite::Keep: op = GL_KEEP; break;
            case StencilWrite::Increment: op = GL_INCR; break;
            case StencilWrite::Decrement: op = GL_DECR; break;
            case StencilWrite::Replace: op = GL_REPLACE; break;
        }
        // The stencil value changes only where the test passes, so a nested mask can be limited to
        // the area of its parent.
        glStencilOp(GL_KEEP, GL_KEEP, op);
        glStencilMask(s.stencilWrite == StencilWrite::Keep ? 0x00 : 0xFF);
        a.stencilTest = s.stencilTest;
        a.stencilWrite = s.stencilWrite;
        a.stencilRef = s.stencilRef;
    }
    if (s.scissor != a.scissor) {
        if (s.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(s.scissor->x, s.scissor->y, s.scissor->width, s.scissor->height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        a.scissor = s.scissor;
    }
}

void RenderBatch::flush() {
    if (commands_.empty()) return;
    if (ensureGl()) {
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        ensureIndices(vertices_.size() / 4);
        // Other code (the device, the UI) may have touched GL state between flushes.
        applied_.valid = false;
        ++flushCount_;
        for (const Command& c : commands_) {
            bool opaque = false;
            // Blending is dropped only if nothing can show through: an opaque texture and alpha
            // 255 at each vertex. A single 254 ends the scan and keeps blending, as does a command
            // without a texture.
            if (c.state.blend == BlendMode::Alpha && c.state.material == Material::Sprite) {
                Texture* tex = c.state.texture;
                if (tex && tex->isOpaque()) {
                    opaque = true;
                    for (std::size_t v = c.firstQuad * 4, e = (c.firstQuad + c.quads) * 4; v < e && opaque; ++v)
                        opaque = vertices_[v].color.a == 255;
                }
            }
            applyState(c.state, opaque);
            // The offset is in bytes, at six 4-byte indices per quad, so quad 100 starts at 2400.
            // The indices count from the start of the whole vertex buffer, so the attribute
            // pointers stay put between commands.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.quads * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(c.firstQuad * 6 * sizeof(std::uint32_t)));
            ++stats_.drawCalls;
        }
        glBindVertexArray(0);
        // Leave the state as other code expects it.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        applied_.valid = false;
    } else {
        // With no GL to draw with, each command still counts as one draw call, so the statistics
        // can be read without a context.
        stats_.drawCalls += static_cast<long>(commands_.size());
    }
    // The queue is emptied on both paths, so quads do not pile up while there is no context.
    commands_.clear();
    vertices_.clear();
}

}  // namespace engine
