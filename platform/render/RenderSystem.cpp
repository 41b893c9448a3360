/*
 * Draws the 3D pass of a frame with instanced calls. Render clears the screen and, if there is a
 * main camera, has Collect fill the queue and DrawBatches draw it; both rely on that camera being
 * there. DrawBatches sorts indices into the queue, cuts them into runs of equal mesh and material,
 * packs each run's matrices and property values into one buffer and draws the run with one call.
 * Render then resets the GL state for whatever draws next.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

RenderSystem* current = nullptr;

// Per instance: the object-to-world matrix, then the shader's property slots.
constexpr int FloatsPerInstance = 16 + 4 * Shader::MaxSlots;
// Locations 0..3 belong to the mesh's own vertices. The matrix takes 4..7, one per column, and the
// property slots follow from 8.
constexpr GLuint FirstInstanceLocation = 4;

// Points from the surface to the light, not along its rays; used when no enabled sun is found.
const glm::vec3 DefaultTowardsLight = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.5f));
constexpr float DefaultLightIntensity = 0.65f;

MeshData FullScreenQuad() {
  MeshData quad;
  quad.Positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  quad.Indices = {0, 1, 2, 0, 2, 3};
  return quad;
}

// Sets each of these states both ways, since the previous batch may have left any of them on or
// off.
void ApplyState(const Material& m) {
  if (m.DepthTest())
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glDepthMask(m.DepthWrite() ? GL_TRUE : GL_FALSE);
  if (m.CullBackFaces())
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  switch (m.Blend()) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 ×
      // 0.5 = 0.75, where the colour factors would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds colour scaled by source alpha and leaves the alpha already in the target unchanged.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

// The material's values laid out as the shader's instance slots.
void MaterialSlots(const Material& material, glm::vec4 (&slots)[Shader::MaxSlots]) {
  const Shader& shader = *material.GetShader();
  std::fill(std::begin(slots), std::end(slots), glm::vec4(0.0f));
  std::copy(shader.DefaultSlots().begin(), shader.DefaultSlots().end(), slots);
  for (const auto& [id, value] : material.Values().Entries()) {
    const PropertySlot slot = shader.SlotOf(id);
    if (slot.Slot < 0) continue;
    // A colour fills a whole slot, while a float writes one component, so floats can share a slot:
    // slot 2, component 1 changes only slots[2].y.
    if (shader.FindProperty(id)->Type == PropertyType::Color)
      slots[slot.Slot] = value;
    else
      slots[slot.Slot][slot.Component] = value.x;
  }
}

}  // namespace

RenderSystem::RenderSystem(Engine& e) : engine(e), backgroundQuad(std::make_unique<Mesh>(FullScreenQuad())) {
  hookId = engine.AddFrameHook(FramePhase::Render3D, [this] { Render(); });
  // Systems nest: the newest is current and the destructor puts the earlier one back, so destroy
  // them in reverse order of construction.
  previous = current;
  current = this;
}

RenderSystem::~RenderSystem() {
  // The hook captured this, so it has to go before the object does.
  engine.RemoveFrameHook(hookId);
  if (instanceBuffer && bufferGeneration == gl::ContextGeneration() && gl::HasContext())
    glDeleteBuffers(1, &instanceBuffer);
  if (current == this) current = previous;
}

RenderSystem* RenderSystem::Current() { return current; }

void RenderSystem::Collect() {
  queue.Clear();
  Camera* camera = Camera::Main();
  // Only the active scene supplies a background. Being submitted first does not place it behind
  // the rest; its material's queue number does that in the sort.
  if (RenderSettings* settings = engine.Scenes().Active().FindService<RenderSettings>();
      settings && settings->Background)
    queue.Submit({backgroundQuad.get(), settings->Background.get(), glm::mat4(1.0f), nullptr});
  for (Scene* scene : {&engine.Scenes().Active(), &engine.Scenes().Persistent()}) {
    for (Renderer* renderer : scene->FindAll<Renderer>()) {
      if (renderer->Enabled()) renderer->Submit(queue, *camera);
    }
  }
}

void RenderSystem::Render() {
  // Reset before the context check, so a frame without a context reports zeros and not the last
  // frame's counts.
  stats = {};
  if (!gl::HasContext()) return;
  const int width = Screen::Width();
  const int height = Screen::Height();
  glViewport(0, 0, width, height);
  Camera* camera = Camera::Main();
  const glm::vec4 clear = camera ? camera->BackgroundColor : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // glClear obeys the depth mask, so with writes left off the old depth values would survive the
  // clear.
  glDepthMask(GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (camera) {
    Collect();
    DrawBatches();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  // Unbinding keeps later index buffer bindings from being recorded in the last mesh's vertex
  // array.
  glBindVertexArray(0);
  glUseProgram(0);
}

void RenderSystem::DrawBatches() {
  const Camera& camera = *Camera::Main();
  const glm::mat4 view = camera.ViewMatrix();
  const glm::mat4 projection = camera.ProjectionMatrix();
  const glm::vec3 cameraPosition = camera.GetTransform().Position();

  glm::vec3 towardsLight = DefaultTowardsLight;
  glm::vec3 lightColour(DefaultLightIntensity);
  for (Scene* scene : {&engine.Scenes().Active(), &engine.Scenes().Persistent()}) {
    // The active scene's sun wins over the persistent scene's. If the light found in one scene is
    // disabled, the search moves on to the next scene.
    if (DirectionalLight* sun = scene->FindFirst<DirectionalLight>(); sun && sun->Enabled()) {
      towardsLight = -sun->GetTransform().Forward();
      lightColour = sun->Color * sun->Intensity;
      break;
    }
  }
  glm::vec3 ambient(0.45f, 0.45f, 0.5f);
  if (RenderSettings* settings = engine.Scenes().Active().FindService<RenderSettings>())
    ambient = settings->AmbientColor;

  // Opaque items group by shader, material and mesh so equal ones sit side by
  // side; transparent ones go back to front. Stable, so equal keys keep the
  // scene's order and the picture is the same every run.
  std::vector<DrawItem>& items = queue.MutableItems();
  std::vector<float> depth(items.size());
  // Model[3] is the translation column, so an item is sorted by its origin alone, however large
  // its mesh is.
  for (size_t i = 0; i < items.size(); ++i) depth[i] = (view * items[i].Model[3]).z;
  std::vector<size_t> order(items.size());
  // Sorting indices leaves the items in place, so depth[i] still matches items[i].
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const DrawItem& x = items[a];
    const DrawItem& y = items[b];
    const int qx = x.MaterialToUse->Queue();
    const int qy = y.MaterialToUse->Queue();
    if (qx != qy) return qx < qy;
    // The queue number decides this, not the blend mode: an alpha material at queue 2500 is
    // grouped like opaque ones. From 3000 on, a view z of 8 is drawn before 3.
    if (qx >= RenderQueues::Transparent) return depth[a] > depth[b];
    const auto* sx = x.MaterialToUse->GetShader().get();
    const auto* sy = y.MaterialToUse->GetShader().get();
    if (sx != sy) return sx < sy;
    if (x.MaterialToUse != y.MaterialToUse) return x.MaterialToUse < y.MaterialToUse;
    return x.MeshToDraw < y.MeshToDraw;
  });

  // A buffer from an earlier context is gone with it, so its name is replaced without a delete.
  if (!instanceBuffer || bufferGeneration != gl::ContextGeneration()) {
    glGenBuffers(1, &instanceBuffer);
    bufferGeneration = gl::ContextGeneration();
  }
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);

  const Shader* activeShader = nullptr;
  for (size_t start = 0; start < order.size();) {
    const DrawItem& first = items[order[start]];
    size_t end = start + 1;
    // Only neighbours in the sorted order join: A A B A makes three calls, of 2, 1 and 1
    // instances. This keeps the back-to-front order of transparent items intact.
    while (end < order.size() && items[order[end]].MeshToDraw == first.MeshToDraw &&
           items[order[end]].MaterialToUse == first.MaterialToUse)
      ++end;
    const Material& material = *first.MaterialToUse;
    const Shader& shader = *material.GetShader();
    const Mesh& mesh = *first.MeshToDraw;
    const size_t count = end - start;

    // Uniform values are stored per program, so they are sent on a shader switch and not for each
    // batch. Use must come first, because glUniform calls act on the program in use.
    if (&shader != activeShader) {
      if (!shader.Use()) {
        start = end;
        continue;
      }
      activeShader = &shader;
      glUniformMatrix4fv(shader.UniformLocation("u_View"), 1, GL_FALSE, glm::value_ptr(view));
      glUniformMatrix4fv(shader.UniformLocation("u_Projection"), 1, GL_FALSE, glm::value_ptr(projection));
      glUniform3fv(shader.UniformLocation("u_CameraPosition"), 1, glm::value_ptr(cameraPosition));
      glUniform3fv(shader.UniformLocation("u_LightDirection"), 1, glm::value_ptr(towardsLight));
      glUniform3fv(shader.UniformLocation("u_LightColour"), 1, glm::value_ptr(lightColour));
      glUniform3fv(shader.UniformLocation("u_Ambient"), 1, glm::value_ptr(ambient));
      glUniform2f(shader.UniformLocation("u_ScreenSize"), static_cast<float>(Screen::Width()),
                  static_cast<float>(Screen::Height()));
    }

    glm::vec4 defaults[Shader::MaxSlots];
    MaterialSlots(material, defaults);
    instanceData.resize(count * FloatsPerInstance);
    float* out = instanceData.data();
    for (size_t i = start; i < end; ++i, out += FloatsPerInstance) {
      const DrawItem& item = items[order[i]];
      std::memcpy(out, glm::value_ptr(item.Model), 16 * sizeof(float));
      glm::vec4 slots[Shader::MaxSlots];
      // Each instance starts again from the material's values, so one item's overrides cannot leak
      // into the next.
      std::copy(std::begin(defaults), std::end(defaults), slots);
      if (item.Properties) {
        for (const auto& [id, value] : item.Properties->Entries()) {
          const PropertySlot slot = shader.SlotOf(id);
          if (slot.Slot < 0) continue;
          if (shader.FindProperty(id)->Type == PropertyType::Color)
            slots[slot.Slot] = value;
          else
            slots[slot.Slot][slot.Component] = value.x;
        }
      }
      std::memcpy(out + 16, slots, sizeof slots);
    }

    // Must come before the attribute setup below, which is recorded in the vertex array that Bind
    // leaves bound.
    if (!mesh.Bind()) {
      start = end;
      continue;
    }
    if (material.GetTexture())
      material.GetTexture()->Bind();
    else
      Texture::White().Bind();
    ApplyState(material);

    // Bound after mesh.Bind, because an upload there leaves the mesh's vertex buffer on this
    // target and the data would go into that.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(FloatsPerInstance * sizeof(float));
    // Repeated for each batch, since each mesh has its own vertex array. Each column is 4 floats,
    // so column 5, the second property slot, starts at byte 80.
    for (GLuint column = 0; column < 4 + Shader::MaxSlots; ++column) {
      const GLuint location = FirstInstanceLocation + column;
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(column) * 4 * sizeof(float)));
      // Advances once per instance; with the default of 0 the matrix would change at each vertex.
      glVertexAttribDivisor(location, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    // Counted after the draw, so skipped runs add nothing. Five instances of a 12-triangle mesh
    // add 1 call, 5 instances and 60 triangles.
    ++stats.DrawCalls;
    stats.Instances += static_cast<int>(count);
    stats.Triangles += mesh.TriangleCount() * static_cast<int>(count);
    start = end;
  }
}

}  // namespace platform
