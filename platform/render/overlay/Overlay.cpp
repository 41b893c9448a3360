/*
 * Runs a private ImGui context as a layer over the game's frame. SDL events reach HandleEvent,
 * which writes them into ImGui's input state; the frame hook then calls Render, which opens an
 * ImGui frame, runs the developer panel and the added panels, and passes the resulting triangles
 * to OpenGL. GL objects are made in Render when first needed and again when the context generation
 * changes. ImGui's current context is global, so the constructor and Render hand an earlier one
 * back.
 */
#include "platform/render/overlay/Overlay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <SDL.h>
#include <imgui/imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/EventPump.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"
#include "platform/render/RenderSystem.h"

namespace platform {

namespace {
// Newest overlay, or null. Each one remembers the overlay before it and its destructor puts that
// one back, so overlays that coexist have to end in reverse order of creation.
Overlay* current = nullptr;

// Kept to what OpenGL ES 3 also compiles once its version line is swapped.
const char* const VertexSource = R"(#version 330 core
uniform mat4 u_Projection;
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Colour;
out vec2 v_Uv;
out vec4 v_Colour;
void main() {
  v_Uv = a_Uv;
  v_Colour = a_Colour;
  gl_Position = u_Projection * vec4(a_Position, 0.0, 1.0);
}
)";

// ES needs a default float precision in a fragment shader; desktop GLSL accepts the line without
// effect.
const char* const FragmentSource = R"(#version 330 core
precision mediump float;
uniform sampler2D u_Texture;
in vec2 v_Uv;
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour * texture(u_Texture, v_Uv); }
)";

// ImGui keeps its state per context behind one "current" pointer; every
// entry point of the overlay makes its own context current first.
ImGuiIO& IoOf(ImGuiContext* context) {
  ImGui::SetCurrentContext(context);
  return ImGui::GetIO();
}

// SDL scancodes index ImGui's key table directly.
void MapKeys(ImGuiIO& io) {
  const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},  {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},     {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},             {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},             {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},             {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  // KeyMap holds indices into KeysDown, which HandleEvent fills by the same scancodes; the two
  // must stay in step.
  for (const auto& [key, code] : keys) io.KeyMap[key] = code;
}
}  // namespace

Overlay::Overlay(Engine& e) : engine(e) {
  IMGUI_CHECKVERSION();
  // Another part of the program may have its own context current; it is put back below, and
  // without one this context stays current.
  ImGuiContext* outer = ImGui::GetCurrentContext();
  context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // No ini file: a test run or a phone must not leave files behind.
  io.IniFilename = nullptr;
  io.BackendPlatformName = "quillmoor";
  io.BackendRendererName = "quillmoor-gl3";
  MapKeys(io);
  ImGui::StyleColorsDark();
  ImGui::SetCurrentContext(outer ? outer : context);

  // Both callbacks capture this, so the destructor removes them before anything else; no event or
  // frame may reach the overlay once its context is destroyed.
  hookId = engine.AddFrameHook(FramePhase::Overlay, [this] { Render(); });
  listenerId = EventPump::AddListener([this](const SDL_Event& event) { HandleEvent(event); });
  previous = current;
  current = this;
}

Overlay::~Overlay() {
  EventPump::RemoveListener(listenerId);
  engine.RemoveFrameHook(hookId);
  // Stale names from a context that is gone must not be deleted.
  if (gl::HasContext() && generation == gl::ContextGeneration()) {
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteTextures(1, &fontTexture);
  }
  ImGui::DestroyContext(context);
  if (current == this) current = previous;
}

Overlay* Overlay::Current() { return current; }

int Overlay::AddPanel(std::function<void()> draw) {
  // Ids count up from 1 and are not reused, which lets Render tell a removed panel from a live one
  // by id alone.
  panels.push_back({nextPanelId, std::move(draw)});
  return nextPanelId++;
}

void Overlay::RemovePanel(int id) {
  std::erase_if(panels, [id](const Panel& p) { return p.Id == id; });
}

// ImGui works out both flags in NewFrame, so between frames they answer from the last Render.
bool Overlay::WantsPointer() const { return IoOf(context).WantCaptureMouse; }
bool Overlay::WantsKeyboard() const { return IoOf(context).WantCaptureKeyboard; }

void Overlay::HandleEvent(const SDL_Event& event) {
  ImGuiIO& io = IoOf(context);
  switch (event.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL numbers the buttons left 1, middle 2, right 3, while ImGui's array wants left 0, right
      // 1, middle 2. Any other button gives -1 and changes only the position.
      const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                         : event.button.button == SDL_BUTTON_RIGHT ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
      io.MousePos = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      if (button >= 0) io.MouseDown[button] = event.type == SDL_MOUSEBUTTONDOWN;
      break;
    }
    case SDL_MOUSEWHEEL:
      // Added up, since several wheel events can arrive between frames; ImGui clears the totals
      // when a frame ends.
      io.MouseWheel += static_cast<float>(event.wheel.y);
      io.MouseWheelH += static_cast<float>(event.wheel.x);
      break;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(event.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const int code = event.key.keysym.scancode;
      if (code >= 0 && code < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[code] = down;
      const Uint16 mod = event.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
      // Repeats are ignored, or holding F1 would keep flipping the panel on and off.
      if (down && event.key.repeat == 0 && event.key.keysym.sym == SDLK_F1) developerPanel = !developerPanel;
      break;
    }
    default:
      break;
  }
}

void Overlay::Render() {
  ImGuiContext* outer = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(Screen::Width(), 1)), static_cast<float>(std::max(Screen::Height(), 1)));
  // ImGui asserts on a time step of 0 after its first frame, so a zero delta becomes 0.0001.
  io.DeltaTime = std::max(Time::UnscaledDelta(), 1e-4f);
  if (!gl::HasContext()) {
    // Without a renderer the font atlas still has to exist before a frame.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  } else if (generation != gl::ContextGeneration()) {
    // Reached whenever the context is of another generation than the stored one. The old names are
    // not deleted, because they went with the old context.
    CreateDeviceObjects();
  }
  ImGui::NewFrame();
  if (developerPanel) DrawDeveloperPanel();
  // A panel may remove itself (or another) while drawing.
  const std::vector<Panel> snapshot = panels;
  for (const Panel& panel : snapshot) {
    // The copy also keeps a callback alive while it removes itself. Ids are checked against the
    // live list, so if panel 1 removes panel 2, panel 2 is skipped in this same frame; a panel
    // added while drawing starts with the next frame.
    if (std::any_of(panels.begin(), panels.end(), [&](const Panel& p) { return p.Id == panel.Id; })) panel.Draw();
  }
  ImGui::Render();
  if (gl::HasContext()) DrawData();
  ImGui::SetCurrentContext(outer && outer != context ? outer : context);
}

void Overlay::DrawDeveloperPanel() {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.8f);
  // Closing the window by its button clears developerPanel, the same flag F1 flips. End below is
  // called even when Begin returns false, as ImGui requires.
  if (ImGui::Begin("Developer", &developerPanel, ImGuiWindowFlags_AlwaysAutoResize)) {
    const float ms = Time::UnscaledDelta() * 1000.0f;
    ImGui::Text("Frame time: %.2f ms (%.0f fps)", ms, ms > 0.0f ? 1000.0f / ms : 0.0f);
    if (const RenderSystem* render = RenderSystem::Current()) {
      const RenderStats& stats = render->Stats();
      ImGui::Text("Draw calls: %d", stats.DrawCalls);
      ImGui::Text("Instances: %d  Triangles: %d", stats.Instances, stats.Triangles);
    } else {
      ImGui::TextUnformatted("Draw calls: no renderer");
    }
    ImGui::Text("Objects: %d", engine.ActiveScene().ObjectCount());
    ImGui::Text("Live components: %d", engine.LiveComponentCount());
    ImGui::Text("Tasks: %d", engine.Tasks().Count());
  }
  ImGui::End();
}

void Overlay::CreateDeviceObjects() {
  generation = gl::ContextGeneration();
  program = gl::BuildProgram(VertexSource, FragmentSource, "Overlay");
  projectionLocation = glGetUniformLocation(program, "u_Projection");
  textureLocation = glGetUniformLocation(program, "u_Texture");

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // The vertex array remembers this index buffer binding and, through the pointer calls below, the
  // vertex buffer each attribute reads. Hence both buffers are bound while vao is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  glGenTextures(1, &fontTexture);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  // The default minifying filter wants mipmaps; with none uploaded, the texture would be
  // incomplete and the text would not show.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows are read without padding. The setting belongs to the GL context and stays at 1 for later
  // uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // ImGui copies this id into the draw commands that use the font atlas, and DrawData casts it
  // back to a texture name.
  ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture)));
}

void Overlay::DrawData() {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || data->CmdListsCount == 0) return;
  const float width = data->DisplaySize.x * data->FramebufferScale.x;
  const float height = data->DisplaySize.y * data->FramebufferScale.y;
  if (width <= 0 || height <= 0) return;

  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, whereas the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Triangles are laid down in ImGui's order, later over earlier, and need not share one winding,
  // so culling or a depth test could drop some of them.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);

  // ImGui works in pixels from the top-left; this maps them to clip space.
  const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
  const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
  // Column-major order, with the offsets in the last column. For 800 by 600 at the origin, pixel
  // (0, 0) lands on (-1, 1) and (800, 600) on (1, -1), so y is flipped.
  const float projection[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0,
                                (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUseProgram(program);
  glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection);
  glUniform1i(textureLocation, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);

  const ImVec2 clipOffset = data->DisplayPos;
  const ImVec2 clipScale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    // Indices count from the start of their own list, so each list replaces the contents of both
    // buffers before its commands are drawn.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function, so it must not be
        // called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - clipOffset.x) * clipScale.x;
      const float y0 = (cmd.ClipRect.y - clipOffset.y) * clipScale.y;
      const float x1 = (cmd.ClipRect.z - clipOffset.x) * clipScale.x;
      const float y1 = (cmd.ClipRect.w - clipOffset.y) * clipScale.y;
      // glScissor rejects a negative size, so empty areas are skipped here. With height 600 and
      // scale 1, a clip from y 100 to 150 becomes a box starting at row 450, 50 high.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL's scissor counts rows from the bottom.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
      // No base-vertex draws (not in ES 3.0): ImGui splits big lists for us
      // because the backend does not claim RendererHasVtxOffset.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
    }
  }
  // Leave the state as the 3D pass does: no blending, no scissor, nothing bound.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace platform
