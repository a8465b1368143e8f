/*
 * Turns a pair of GLSL sources into one linked program, asking the cache first and compiling only
 * when it has nothing to give. Each stage is compiled from the shared header, the defines and its
 * own source, in that order. A failure deletes the GL objects made so far and returns 0, with the
 * driver's log in the caller's error string if one was passed. One key serves both the load and
 * the store.
 */
#include "engine/render/GlProgram.h"

#include <algorithm>

#include "engine/render/Shaders.h"

namespace engine {
namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing NUL, which the loop below strips along with trailing
    // newlines. With no log the length is 0 and the one spare byte is stripped too, leaving an
    // empty string.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

GLuint compile(GLenum stage, bool es, const char* defines, const char* source, const char* what,
               std::string* error) {
    const GLuint s = glCreateShader(stage);
    const char* parts[3] = {shaders::header(es), defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    if (error)
        *error = std::string("the ") + what +
                 (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader does not compile: " + infoLog(s, false);
    glDeleteShader(s);
    return 0;
}

}  // namespace

GLuint buildGlProgram(bool es, const char* vertex, const char* fragment, const char* what,
                      std::string* error, const char* defines, GlProgramCache* cache) {
    // From here on a non-null cache also means that the driver supports program binaries, which
    // the retrievable hint below relies on.
    if (cache && !cache->usable()) cache = nullptr;
    const uint64_t key = cache ? GlProgramCache::keyOf(es, defines, vertex, fragment) : 0;
    if (cache)
        if (const GLuint kept = cache->load(key, what)) return kept;
    const GLuint vs = compile(GL_VERTEX_SHADER, es, defines, vertex, what, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, es, defines, fragment, what, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Has to come before the link, since the hint takes effect only when the program is linked.
    if (cache) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does, so the failure
    // path below needs to delete just the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) {
        if (cache) cache->store(key, program);
        return program;
    }
    if (error)
        *error = std::string("the ") + what + " shaders do not link: " + infoLog(program, true);
    glDeleteProgram(program);
    return 0;
}

}  // namespace engine
