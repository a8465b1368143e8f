#pragma once
// Shader programs for the GL passes (the renderer's and the widget overlay's):
// one place that compiles our GLSL for desktop GL or ES and links it.
#include <epoxy/gl.h>

#include <string>

#include "engine/render/GlProgramCache.h"

namespace engine {

// Compiles `vertex` and `fragment` (after shaders::header(es) and `defines`,
// lines such as "#define LR_TEXTURED\n" that pick a variant) and links them.
// 0 with *error set ("the WHAT vertex shader does not compile: ...") when a
// stage fails; nothing is left behind then. With a cache, the program comes
// from its file when it has one, and is written to it when compiled.
GLuint buildGlProgram(bool es, const char* vertex, const char* fragment, const char* what,
                      std::string* error, const char* defines = "",
                      GlProgramCache* cache = nullptr);

}  // namespace engine
