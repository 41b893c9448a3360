#include "platform/render/Camera.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"

namespace platform {
namespace {

// Pose without scale: a scaled camera object must not squash the picture.
glm::mat4 CameraToWorld(const platform::Transform& t) {
  glm::mat4 m = glm::mat4_cast(t.Rotation());
  m[3] = glm::vec4(t.Position(), 1.0f);
  return m;
}

// Every camera enabled on an active object, in the order they were enabled.
// Finding the main camera by walking the scene cost milliseconds on a busy
// board, several times a frame (a tap, a completed holder, the renderer).
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

float Camera::Aspect() const { return Screen::Aspect(); }

glm::mat4 Camera::ViewMatrix() const { return glm::inverse(CameraToWorld(GetTransform())); }

glm::mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (Orthographic) {
    const float h = OrthographicSize;
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, NearClipPlane, FarClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect, NearClipPlane, FarClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix() * view;
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::Height()), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
  const glm::vec2 ndc{screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f,
                      screen.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f};
  glm::vec2 halfExtent;
  if (Orthographic) {
    halfExtent = {OrthographicSize * Aspect(), OrthographicSize};
  } else {
    const float t = std::tan(glm::radians(FieldOfView) * 0.5f) * screen.z;
    halfExtent = {t * Aspect(), t};
  }
  const glm::vec4 view{ndc.x * halfExtent.x, ndc.y * halfExtent.y, screen.z, 1.0f};
  return glm::vec3(CameraToWorld(GetTransform()) * view);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
  const glm::vec3 nearPoint = ScreenToWorldPoint({screen, NearClipPlane});
  const glm::vec3 farPoint = ScreenToWorldPoint({screen, NearClipPlane + 1.0f});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

void Camera::OnEnable() { EnabledCameras().push_back(this); }

void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

Camera* Camera::Main() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  const Scene* active = &engine.Scenes().Active();
  const Scene* kept = &engine.Scenes().Persistent();
  Camera* best = nullptr;
  bool tied = false;
  for (Camera* camera : EnabledCameras()) {
    // Another engine's camera (a test's), or one in a scene not shown.
    const Scene* scene = &camera->Owner().GetScene();
    if (!camera->IsActiveAndEnabled() || (scene != active && scene != kept)) continue;
    if (!best || camera->Depth < best->Depth) {
      best = camera;
      tied = false;
    } else if (!(best->Depth < camera->Depth)) {
      tied = true;
    }
  }
  if (!tied) return best;
  // Equally deep cameras: the first the scenes list wins, so the answer does
  // not depend on the order the cameras were enabled in.
  best = nullptr;
  for (Scene* scene : {&engine.Scenes().Active(), &engine.Scenes().Persistent()}) {
    for (Camera* camera : scene->FindAll<Camera>()) {
      if (!camera->IsActiveAndEnabled()) continue;
      if (!best || camera->Depth < best->Depth) best = camera;
    }
  }
  return best;
}

}  // namespace platform
