/*
 * Turns the canvases into GL draw calls. Render walks them and appends each graphic's mesh, moved
 * to screen coordinates, to one shared vertex list and index list, merging neighbours that share a
 * texture into a batch; it then uploads textures, streams the two lists and draws the batches in
 * order. The state is one State object whose Generation ties GL names to the context they were
 * made in. Texture handles carry the same number, so one left from another context is recognised
 * and replaced instead of being drawn with.
 */
#include "platform/ui/UiRenderer.h"

#include <unordered_set>
#include <vector>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL_video.h>

#include "platform/core/Log.h"
#include "platform/render/GlProgram.h"
#include "platform/core/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTraversal.h"

namespace platform {
namespace {

// Maps screen coordinates with the origin at the bottom left to clip space: on a screen 800 wide,
// x = 200 becomes 200 / 800 * 2 - 1 = -0.5.
constexpr const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* FragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

struct Batch {
  // Borrowed for the Render that filled the list. The entry stays until a later Render clears it,
  // so it must not be followed in between.
  const UiTexture* Texture;
  // First and Count are in indices, not bytes or triangles.
  GLsizei First;
  GLsizei Count;
};

struct State {
  SDL_GLContext Context = nullptr;
  uint64_t Generation = 0;  // 0: no GL objects
  GLuint Program = 0, Vao = 0, Vbo = 0, Ibo = 0;
  GLint ScreenUniform = -1, TextureUniform = -1;
  std::shared_ptr<UiTexture> White;
  std::vector<UiVertex> Vertices;
  std::vector<uint32_t> Indices;
  std::vector<Batch> Batches;
  // Textures given a GL name in this generation, so they can be released together.
  // ReleaseUiTextureHandle takes a texture out as it is destroyed, which keeps these raw pointers
  // valid.
  std::unordered_set<const UiTexture*> Uploaded;
  UiRenderer::Stats Last;
};

// Never destroyed: textures held by long-lived statics (the default font's
// atlases) may be released after every other static is gone.
State& S() {
  static State* state = new State;
  return *state;
}
// Starts at 1 because 0 means no GL objects. Numbers are not reused, so a handle from an earlier
// generation cannot match a later one.
uint64_t nextGeneration = 1;

bool Create(State& s) {
  s.Context = SDL_GL_GetCurrentContext();
  s.Generation = nextGeneration++;
  s.Uploaded.clear();
  s.Program = platform::gl::BuildProgram(VertexShader, FragmentShader, "UI");
  if (!s.Program) return false;
  s.ScreenUniform = glGetUniformLocation(s.Program, "uScreen");
  s.TextureUniform = glGetUniformLocation(s.Program, "uTexture");

  glGenVertexArrays(1, &s.Vao);
  glGenBuffers(1, &s.Vbo);
  glGenBuffers(1, &s.Ibo);
  glBindVertexArray(s.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.Vbo);
  // The vertex array records this binding, so it must be made while the array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Ibo);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, Color)));
  glBindVertexArray(0);
  // Survives a change of context: its pixels are on the CPU, and Upload gives it a new GL name.
  if (!s.White) s.White = UiTexture::Solid(2, 2, glm::vec4(1.0f));
  return true;
}

void Upload(State& s, const UiTexture& texture) {
  UiTexture::GpuHandle& gpu = texture.Gpu();
  if (gpu.Generation != s.Generation) gpu = {};  // made for another context: stale
  if (gpu.Id != 0 && gpu.UploadedVersion == texture.Version()) return;
  if (gpu.Id == 0) {
    glGenTextures(1, &gpu.Id);
    gpu.Generation = s.Generation;
    s.Uploaded.insert(&texture);
  }
  glBindTexture(GL_TEXTURE_2D, gpu.Id);
  // Rows of four-byte pixels are multiples of 4 at any width, so this matches the tightly packed
  // data.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture.Pixels().data());
  // No mipmaps are made; GL's default minifying filter expects them and would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gpu.UploadedVersion = texture.Version();
}
}  // namespace

// Deletes the GL name only while the context that made it is current, since the same number could
// mean a different texture elsewhere. Otherwise the name is just forgotten.
void ReleaseUiTextureHandle(const UiTexture& texture) {
  State& s = S();
  UiTexture::GpuHandle& handle = texture.Gpu();
  s.Uploaded.erase(&texture);
  if (handle.Id != 0 && handle.Generation == s.Generation && s.Generation != 0 &&
      SDL_GL_GetCurrentContext() == s.Context && s.Context) {
    glDeleteTextures(1, &handle.Id);
  }
  handle = {};
}

void UiRenderer::Render() {
  State& s = S();
  // Reset ahead of the early returns, so LastFrame reports zeros when nothing is drawn.
  s.Last = {};
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (!context) return;
  if (s.Generation == 0 || s.Context != context) {
    // A context we have not drawn in: whatever we made before belongs to
    // another (usually destroyed) context and is simply forgotten.
    s.Generation = 0;
    if (!Create(s)) return;
  }

  s.Vertices.clear();
  s.Indices.clear();
  s.Batches.clear();
  WalkCanvases([&](const UiVisit& visit) {
    Graphic& graphic = *visit.Target;
    const glm::vec4 tint = graphic.Tint() * glm::vec4(1.0f, 1.0f, 1.0f, visit.Groups.Alpha);
    if (tint.a <= 0.0f) return;
    const UiMesh& mesh = graphic.MeshFor(visit.Geometry->Rect);
    if (mesh.Indices.empty()) return;
    const UiTexture* texture = graphic.MainTexture();
    if (!texture) texture = s.White.get();
    // Mesh indices count from the mesh's own first vertex: with 8 vertices already in the list,
    // index 2 becomes 10.
    const uint32_t base = static_cast<uint32_t>(s.Vertices.size());
    for (const UiVertex& v : mesh.Vertices)
      s.Vertices.push_back({visit.Geometry->LocalToScreen(v.Position), v.Uv, v.Color * tint});
    const GLsizei first = static_cast<GLsizei>(s.Indices.size());
    for (uint32_t i : mesh.Indices) s.Indices.push_back(base + i);
    const GLsizei count = static_cast<GLsizei>(mesh.Indices.size());
    // Looks at the last batch alone, because joining an earlier one would change what covers what.
    // Textures A, A, B, A give three batches. The indices of a run are contiguous, so raising
    // Count is enough.
    if (!s.Batches.empty() && s.Batches.back().Texture == texture)
      s.Batches.back().Count += count;
    else
      s.Batches.push_back({texture, first, count});
    ++s.Last.Graphics;
  });
  if (s.Batches.empty()) return;

  // These three switches are put back at the end; the blend function and viewport stay as set
  // below.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean cull = glIsEnabled(GL_CULL_FACE);
  const GLboolean blend = glIsEnabled(GL_BLEND);
  // Every vertex has the same depth, so draw order alone decides what is on top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, Screen::Width(), Screen::Height());

  glUseProgram(s.Program);
  glUniform2f(s.ScreenUniform, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  glUniform1i(s.TextureUniform, 0);
  glActiveTexture(GL_TEXTURE0);
  // Must follow the choice of texture unit and precede the draws, which read the GL names made
  // here. A texture in several batches is sent once, as its version then matches.
  for (const Batch& b : s.Batches) Upload(s, *b.Texture);

  glBindVertexArray(s.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.Vertices.size() * sizeof(UiVertex)), s.Vertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.Indices.size() * sizeof(uint32_t)),
               s.Indices.data(), GL_STREAM_DRAW);
  for (const Batch& b : s.Batches) {
    glBindTexture(GL_TEXTURE_2D, b.Texture->Gpu().Id);
    // With an index buffer bound, the last argument is a byte offset: First = 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, b.Count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.First) * sizeof(uint32_t)));
    ++s.Last.DrawCalls;
  }
  glBindVertexArray(0);
  glUseProgram(0);
  s.Last.Vertices = static_cast<int>(s.Vertices.size());

  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
}

UiRenderer::Stats UiRenderer::LastFrame() { return S().Last; }

void UiRenderer::ReleaseGraphicsResources() {
  State& s = S();
  // Without the owning context current, nothing is deleted and the names are merely dropped;
  // handles still held by textures are then caught by their old generation.
  if (s.Generation != 0 && s.Context && SDL_GL_GetCurrentContext() == s.Context) {
    for (const UiTexture* t : s.Uploaded) {
      UiTexture::GpuHandle& gpu = t->Gpu();
      if (gpu.Generation == s.Generation && gpu.Id != 0) glDeleteTextures(1, &gpu.Id);
      gpu = {};
    }
    glDeleteBuffers(1, &s.Vbo);
    glDeleteBuffers(1, &s.Ibo);
    glDeleteVertexArrays(1, &s.Vao);
    glDeleteProgram(s.Program);
  }
  s.Uploaded.clear();
  s.Program = s.Vao = s.Vbo = s.Ibo = 0;
  // Zero makes the next Render call Create.
  s.Generation = 0;
  s.Context = nullptr;
}

}  // namespace platform
