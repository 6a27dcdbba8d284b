// The one header through which the GLES 3 backend sees OpenGL ES (desktop Mesa and, later, WebGL 2
// through Emscripten share it).
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace engine::gles3 {

/// A linked program from vertex and fragment source; 0 (and `error` set) when either fails.
GLuint BuildProgram(const char* name, const std::string& vertex, const std::string& fragment,
                    std::string* error);

/// Converts an engine size or count to the GL type, clamping negatives to 0.
inline GLsizei ToSizei(long long v) {
    return static_cast<GLsizei>(v < 0 ? 0 : v);
}

}  // namespace engine::gles3
