#pragma once
// Internal to the render layer: the GL ES 3 header and the little state the render files share.
#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// True while a GL context made by the RenderDevice is current.
bool available();
// Bumped each time a context is made or lost, so objects made under an old context are never
// deleted under a new one.
unsigned generation();
void setAvailable(bool on);  // the RenderDevice only

GLuint compileProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);
// Logs GL errors raised since the last call, naming where they were noticed.
void checkErrors(const char* where);

}  // namespace engine::gl
