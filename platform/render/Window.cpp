#include "platform/render/Window.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/input/EventPump.h"
#include "platform/render/Gl.h"

namespace platform {
namespace {
// A frame the driver takes longer than this for is not waited for any more.
constexpr GLuint64 MaxFrameWaitNanoseconds = 10'000'000'000;
}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
  if (settings.Headless) {
    // Hints must be in place before the subsystems start; they override the
    // environment so a desktop shell cannot pull a headless run onto a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("Window: SDL video does not start: ") + SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  std::unique_ptr<Window> w(new Window());
  w->headless = settings.Headless;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.Headless) flags |= SDL_WINDOW_HIDDEN;
  w->window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.Width, settings.Height, flags);
  if (!w->window) {
    Log::Error(std::string("Window: cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->context = SDL_GL_CreateContext(w->window);
  if (!w->context) {
    Log::Error(std::string("Window: no OpenGL 3.3 context: ") + SDL_GetError());
    SDL_DestroyWindow(w->window);
    w->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  gl::ContextCreated();
  const char* driver = SDL_GetCurrentVideoDriver();
  w->offscreen = driver && std::strcmp(driver, "offscreen") == 0;
  SDL_GL_SetSwapInterval(settings.VSync && !settings.Headless ? 1 : 0);
  w->SyncScreenSize();
  w->eventListener = EventPump::AddListener([raw = w.get()](const SDL_Event& event) { raw->HandleEvent(event); });
  Log::Info(std::string("Window: ") + std::to_string(w->Size().x) + "x" + std::to_string(w->Size().y) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + (settings.Headless ? " (headless)" : ""));
  return w;
}

Window::~Window() {
  if (eventListener) EventPump::RemoveListener(eventListener);
  if (attached) attached->RemoveFrameHook(presentHook);
  if (context) {
    if (presentedFence) glDeleteSync(static_cast<GLsync>(presentedFence));
    gl::ContextDestroyed();
    SDL_GL_DeleteContext(context);
  }
  if (window) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

glm::ivec2 Window::Size() const {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  return {width, height};
}

void Window::SetSize(int width, int height) {
  SDL_SetWindowSize(window, width, height);
  SyncScreenSize();
}

void Window::SyncScreenSize() {
  const glm::ivec2 size = Size();
  Screen::SetSize(size.x, size.y);
}

void Window::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    quitRequested = true;
  } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window)) {
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = true;
  }
}

void Window::AttachTo(Engine& engine) {
  if (attached) attached->RemoveFrameHook(presentHook);
  attached = &engine;
  presentHook = engine.AddFrameHook(FramePhase::Present, [this] { Present(); });
}

void Window::Present() {
  if (keepLastFrame) lastFrame = ReadFrame();
  SDL_GL_SwapWindow(window);
  if (!offscreen) return;
  // Swapping a pbuffer submits nothing. Left alone, Mesa's software driver
  // piles frame after frame, with the vertex data each one uploaded, into
  // work queued faster than its threads draw it: hundreds of megabytes a
  // minute in scenes with UI. Submit the frame and, like a swap chain, let at
  // most one frame be in flight while the next is built.
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (presentedFence) {
    GLsync previous = static_cast<GLsync>(presentedFence);
    glClientWaitSync(previous, 0, MaxFrameWaitNanoseconds);
    glDeleteSync(previous);
  }
  presentedFence = fence;
}

Bitmap Window::ReadFrame() const {
  const glm::ivec2 size = Size();
  Bitmap image;
  image.Width = size.x;
  image.Height = size.y;
  image.Rgba.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
  std::vector<uint8_t> bottomUp(image.Rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL reads rows from the bottom; images keep them top first.
  const size_t row = static_cast<size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                image.Rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(size.y - 1 - y)));
  // The picture is opaque whatever alpha the surfaces wrote.
  for (size_t i = 3; i < image.Rgba.size(); i += 4) image.Rgba[i] = 255;
  return image;
}

}  // namespace platform
