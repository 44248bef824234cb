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

// One program for the three materials: switching a uniform is cheaper than switching programs,
// and it keeps sprites and text in one pipeline.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform int uMaterial;
in vec2 vUv;
in vec4 vColor;
in vec4 vExtra;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    if (uMaterial == 0) {
        fragColor = t * vColor;
    } else if (uMaterial == 1) {
        float face = t.r * vColor.a;
        float edge = max(t.g, t.r) * vExtra.a * vColor.a;
        float a = face + edge * (1.0 - face);
        vec3 rgb = a > 0.0 ? (vColor.rgb * face + vExtra.rgb * edge * (1.0 - face)) / a : vec3(0.0);
        fragColor = vec4(rgb, a);
    } else {
        if (t.a * vColor.a <= vExtra.a) discard;
        fragColor = vec4(1.0);
    }
}
)";

}  // namespace

RenderBatch::RenderBatch() { vertices_.reserve(4096); }

RenderBatch::~RenderBatch() {
    if (gl::available() && generation_ == gl::generation() && program_) {
        glDeleteProgram(program_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

bool RenderBatch::ensureGl() {
    if (!gl::available()) return false;
    if (program_ && generation_ == gl::generation()) return true;
    generation_ = gl::generation();
    program_ = gl::compileProgram(kVertexShader, kFragmentShader, "quads");
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    uMaterial_ = glGetUniformLocation(program_, "uMaterial");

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
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, extra)));
    std::vector<std::uint16_t> indices(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* i = &indices[q * 6];
        i[0] = b, i[1] = b + 1, i[2] = b + 2, i[3] = b, i[4] = b + 2, i[5] = b + 3;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);

    white_ = Texture::create(1, 1);
    white_->fill(Color::white());
    white_->apply();
    gl::checkErrors("RenderBatch setup");
    return true;
}

void RenderBatch::begin(const glm::mat4& viewProjection) {
    flush();
    viewProjection_ = viewProjection;
    haveState_ = false;
}

void RenderBatch::setViewProjection(const glm::mat4& viewProjection) {
    flush();
    viewProjection_ = viewProjection;
}

void RenderBatch::drawQuads(const DrawState& state, const Vertex* vertices, std::size_t quadCount) {
    if (quadCount == 0) return;
    if (!haveState_ || !(state == current_)) {
        flush();
        current_ = state;
        haveState_ = true;
        ++stats_.stateChanges;
    }
    while (quadCount > 0) {
        std::size_t room = kMaxQuads - vertices_.size() / 4;
        if (room == 0) {
            flush();
            room = kMaxQuads;
        }
        std::size_t n = std::min(room, quadCount);
        vertices_.insert(vertices_.end(), vertices, vertices + n * 4);
        vertices += n * 4;
        quadCount -= n;
        stats_.quads += static_cast<long>(n);
    }
}

void RenderBatch::applyState(const DrawState& s) {
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform1i(uTexture_, 0);
    glUniform1i(uMaterial_, static_cast<int>(s.material));
    glActiveTexture(GL_TEXTURE0);
    Texture* tex = s.texture ? s.texture : white_.get();
    glBindTexture(GL_TEXTURE_2D, tex->glHandle());

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    switch (s.blend) {
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
    }
    if (s.material == Material::Mask) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    else glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (s.stencilTest == StencilTest::Off && s.stencilWrite == StencilWrite::Keep) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glEnable(GL_STENCIL_TEST);
        switch (s.stencilTest) {
            case StencilTest::Off: glStencilFunc(GL_ALWAYS, s.stencilRef, 0xFF); break;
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
        glStencilOp(GL_KEEP, GL_KEEP, op);
        glStencilMask(s.stencilWrite == StencilWrite::Keep ? 0x00 : 0xFF);
    }
    if (s.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(s.scissor->x, s.scissor->y, s.scissor->width, s.scissor->height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void RenderBatch::flush() {
    if (vertices_.empty()) return;
    if (ensureGl()) {
        applyState(current_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
    }
    ++stats_.drawCalls;
    vertices_.clear();
}

}  // namespace engine
