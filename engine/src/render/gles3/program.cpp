/*
 * Compiles a vertex and a fragment shader and links them into one GL program. BuildProgram runs
 * Compile for each stage, gathers the first failure in one local string and passes it to the
 * caller with the program's name in front. The result is 0 on failure, and the caller owns a
 * nonzero one.
 */
#include <vector>

#include "render/gles3/gl.h"

namespace engine::gles3 {

namespace {

// Returns 0 on failure, with the shader object already deleted.
GLuint Compile(GLenum type, const std::string& source, std::string* error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error)
        *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint BuildProgram(const char* name, const std::string& vertex, const std::string& fragment,
                    std::string* error) {
    std::string why;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, &why);
    // The fragment stage is skipped after a vertex failure, so `why` keeps the first error.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, &why) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            why = std::string("link: ") + log.data();
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader attached to a live program is only marked for deletion and goes when the program
    // does.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program && error) *error = std::string(name) + " program: " + why;
    return program;
}

}  // namespace engine::gles3
