/*
 * Turns a pair of GLSL strings into a linked GL program. Each stage is compiled by itself, then
 * both are linked; a name of 0 stands for failure throughout, and the driver's message is logged.
 */
#include "platform/render/GlProgram.h"

#include <string>

#include "platform/core/Log.h"

namespace platform::gl {
namespace {

GLuint CompileStage(GLenum stage, std::string_view text, std::string_view name) {
  const GLuint id = glCreateShader(stage);
  const char* src = text.data();
  // A string_view need not end in a null character, so the length is passed along.
  const GLint length = static_cast<GLint>(text.size());
  glShaderSource(id, 1, &src, &length);
  glCompileShader(id);
  GLint ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (ok) return id;
  char info[2048] = {};
  glGetShaderInfoLog(id, sizeof info, nullptr, info);
  Log::Error("Shader " + std::string(name) + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + info);
  glDeleteShader(id);
  return 0;
}

}  // namespace

GLuint BuildProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view name) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name);
  // Checked only after both compiles, so one run logs the errors of both stages; a stage that did
  // compile is released here.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  char info[2048] = {};
  glGetProgramInfoLog(program, sizeof info, nullptr, info);
  Log::Error("Shader " + std::string(name) + " does not link: " + info);
  glDeleteProgram(program);
  return 0;
}

}  // namespace platform::gl
