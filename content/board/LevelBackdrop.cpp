/*
 * Gives a scene its directional light and a gradient background, taking the gradient from the
 * level when there is one.
 */
#include "content/board/LevelBackdrop.h"

#include <memory>

#include "board/LevelData.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"

namespace quillmoor {

void AddLevelBackdrop(platform::Scene& scene, const LevelData* level) {
  platform::SceneObject& sun = scene.CreateObject("Sun");
  sun.Transform().SetLocalEulerAngles({55.0f, -25.0f, 0.0f});
  sun.AddComponent<platform::DirectionalLight>().Intensity = 0.8f;

  // A new material is made on each call, so setting one scene's colours cannot alter another's
  // background.
  auto background = std::make_shared<platform::Material>(platform::Shaders::Background());
  background->SetColor("_TopColor", level ? level->backgroundTopColor : glm::vec4(0.62f, 0.80f, 0.96f, 1.0f));
  background->SetColor("_BottomColor", level ? level->backgroundBottomColor : glm::vec4(0.98f, 0.90f, 0.80f, 1.0f));
  // The render settings share ownership, which keeps the material alive after this function
  // returns.
  scene.Service<platform::RenderSettings>().Background = background;
}

}  // namespace quillmoor
