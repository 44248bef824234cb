/*
 * Holds the flag and the counter that tell the render code whether GL may be called and which
 * context its objects belong to, and builds shader programs and logs errors for it. setAvailable
 * changes both values together. A compile or link failure is logged and returned as 0, with the
 * partial objects deleted.
 */
#include "engine/render/GlContext.h"

#include <cstdio>
#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {

namespace {
bool g_available = false;
unsigned g_generation = 1;

GLuint compileShader(GLenum kind, const char* source, const std::string& name) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zero character is kept, so the text is a valid string even when the driver
        // has no log.
        std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, text.data());
        error("GL: shader " + name + " does not compile: " + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool available() { return g_available; }
unsigned generation() { return g_generation; }

// Set by the RenderDevice only.
void setAvailable(bool on) {
    g_available = on;
    // Both directions count: on, off and on again takes 1 to 4, so handles from the first context
    // cannot match in the second.
    ++g_generation;
}

GLuint compileProgram(const char* vertexSource, const char* fragmentSource, const std::string& name) {
    // Both shaders are compiled before the check, so one call reports the errors of both.
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL keeps an attached shader until its program is deleted, so the program alone needs
    // tracking from here.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, text.data());
        error("GL: program " + name + " does not link: " + text.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void checkErrors(const char* where) {
    if (!g_available) return;
    // Each glGetError call returns one flag. The limit keeps a context that reports errors without
    // end from hanging the loop.
    for (int i = 0; i < 8; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
        error(std::string("GL error ") + code + " at " + where);
    }
}

}  // namespace engine::gl
