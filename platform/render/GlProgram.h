#pragma once
#include <string_view>

#include "platform/render/Gl.h"

namespace platform::gl {

/// Compiles and links a vertex and a fragment stage into a program in the
/// current context. On failure logs "Shader <name> (vertex|fragment) does not
/// compile: …" or "Shader <name> does not link: …" with the driver's text, and
/// returns 0; the stages are always released.
GLuint BuildProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view name);

}  // namespace platform::gl
