#pragma once
#include <string>
#include <vector>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <glm/vec4.hpp>

#include "platform/ui/UiRenderer.h"

namespace uitest {

/// A hidden window with a GL 3.3 core context on SDL's offscreen driver (set
/// by the test main), for reading back what the UI renderer drew.
class GlContext {
 public:
  GlContext(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("ui test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) error = SDL_GetError();
  }
  ~GlContext() {
    if (context) {
      platform::UiRenderer::ReleaseGraphicsResources();
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool Ok() const { return context != nullptr; }
  const std::string& Error() const { return error; }

  void Clear(glm::vec4 c) {
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  /// The pixel at (x, y) from the bottom-left, 0 .. 255 per channel.
  glm::ivec4 Pixel(int x, int y) {
    unsigned char px[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2], px[3]};
  }
  /// Every pixel of a rectangle, row by row from the bottom.
  std::vector<unsigned char> Pixels(int x, int y, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }

 private:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
};

}  // namespace uitest
