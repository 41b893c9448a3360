/*
 * Builds the four booster tools in code and shelves them as named templates from which the pools
 * get their controllers. Each builder puts a controller on the root and hangs the visible parts
 * below it, so the root can stay on its target while the controller moves a child. Meshes and the
 * material are function statics, made on first use and shared from then on. Registration stores
 * the builders by name; assignment registers first, then looks each name up and passes the
 * controller found there to the pool manager.
 */
#include "content/powerups/PowerUpTemplates.h"

#include <cmath>
#include <memory>

#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include "play/CoolerController.h"
#include "play/HammerController.h"
#include "play/KeyController.h"
#include "play/WandController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/effects/ParticleEffect.h"
#include "platform/render/meshes/MeshBuilder.h"
#include "platform/render/meshes/PropMeshes.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

using platform::ParticleSettings;
using platform::ParticleStyle;
using platform::SceneObject;

// The tools carry their colours in their vertices; the material only lights them.
const std::shared_ptr<platform::Material>& ToolMaterial() {
  // Created on the first call and shared by all the tools, so changing a property on it alters
  // every one of them.
  static const auto material = [] {
    auto m = std::make_shared<platform::Material>(platform::Shaders::Lit());
    m->SetName("PowerUpTool");
    m->SetFloat("_Metallic", 0.3f);
    return m;
  }();
  return material;
}

// Adds a child whose position is relative to its parent, so turning or moving the parent carries
// it along.
SceneObject& Part(SceneObject& parent, const char* name, glm::vec3 localPosition) {
  SceneObject& part = parent.GetScene().CreateObject(name, &parent.Transform());
  part.Transform().SetLocalPosition(localPosition);
  return part;
}

void AddMesh(SceneObject& object, const std::shared_ptr<platform::Mesh>& mesh) {
  object.AddComponent<platform::MeshRenderer>(mesh, ToolMaterial());
}

// A gold key standing on its bit: bow ring on top, shaft, two teeth.
platform::MeshData KeyMesh() {
  constexpr glm::vec4 Gold{1.0f, 0.8f, 0.25f, 1.0f};
  platform::meshes::MeshBuilder builder;
  builder.SetColour(Gold);
  // The shaft ends at 0.5, while the ring's lowest point is 0.62 - 0.11 = 0.51. With a bar radius
  // of 0.03 the ring reaches down to 0.48, so the two overlap and no gap shows.
  builder.Cylinder({0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, 0.035f, 10);
  // The teeth start at x = 0.03, inside the shaft's radius of 0.035, so they join it without a
  // seam.
  builder.Box({0.03f, 0.02f, -0.02f}, {0.12f, 0.07f, 0.02f});
  builder.Box({0.03f, 0.11f, -0.02f}, {0.09f, 0.16f, 0.02f});
  // The bow: a ring of short bars in the xy plane.
  constexpr int Bars = 12;
  constexpr float Radius = 0.11f;
  const glm::vec3 centre{0.0f, 0.62f, 0.0f};
  // Twelve bars span 30° each; the last one ends at 360°, where the first began, which closes the
  // ring.
  for (int i = 0; i < Bars; ++i) {
    const float a0 = glm::radians(360.0f * static_cast<float>(i) / Bars);
    const float a1 = glm::radians(360.0f * static_cast<float>(i + 1) / Bars);
    const glm::vec3 p0 = centre + Radius * glm::vec3(std::cos(a0), std::sin(a0), 0.0f);
    const glm::vec3 p1 = centre + Radius * glm::vec3(std::cos(a1), std::sin(a1), 0.0f);
    // The second argument is the bar's direction and length, not its end point, hence the
    // difference.
    builder.Cylinder(p0, p1 - p0, 0.03f, 8);
  }
  return builder.Build();
}

// The wand circles 0.6 above the balloon, leaning in so its star points at it.
void BuildWand(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::Wand());
  auto& wand = root.AddComponent<WandController>();
  SceneObject& spinner = Part(root, "Spinner", {0.0f, 0.6f, 0.0f});
  // The stick stands 0.55 out from the spinner, so turning the spinner carries it round in a
  // circle. The 35° lean tips its top inwards: the trail point, 0.86 up the stick, ends about 0.06
  // from the axis.
  SceneObject& stick = Part(spinner, "Wand", {0.55f, 0.0f, 0.0f});
  stick.Transform().SetLocalEulerAngles({0.0f, 0.0f, 35.0f});
  AddMesh(stick, mesh);
  SceneObject& tip = Part(stick, "Trail", {0.0f, 0.86f, 0.0f});
  ParticleSettings trail = ParticleSettings::Preset(ParticleStyle::Trail);
  trail.StartColor = {1.0f, 0.9f, 0.45f, 1.0f};
  trail.EndColor = {0.8f, 0.6f, 1.0f, 0.0f};
  trail.Rate = 60.0f;
  // The controller gets the spinner, not the stick; turning the stick itself would spin it in
  // place.
  wand.parentTrans = &spinner.Transform();
  wand.trailEffect = &tip.AddComponent<platform::ParticleEffect>(trail);
}

// The hammer's grip stands in front of and to the right of the block, placed
// so that the strike (a pitch of 90° turned by −35°) lays the head on the block.
void BuildHammer(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::Hammer());
  auto& hammer = root.AddComponent<HammerController>();
  constexpr float HeadReach = 0.72f;
  // The yaw is read from the controller's strike pose, so the grip's position follows if that pose
  // is changed.
  const float yaw = glm::radians(HammerController::StrikeEuler.y);
  const glm::vec3 strikeDirection{std::sin(yaw), 0.0f, std::cos(yaw)};
  // Steps back from the target by the head's reach. With a yaw of -35° the direction is about
  // (-0.57, 0, 0.82), which puts the grip near (0.41, 0.2, -0.59); a hammer laid flat along that
  // direction has its head over the origin.
  SceneObject& grip = Part(root, "Hammer", -HeadReach * strikeDirection + glm::vec3(0.0f, 0.2f, 0.0f));
  AddMesh(grip, mesh);
  hammer.hammerTrans = &grip.Transform();
  // Starts slowly and speeds up, as a blow should.
  hammer.animationCurve = LerpType::EaseInQuad;
}

// The cooler stands to the right of the block; tipped (40° forward, turned by
// −70°) its nozzle points down at the block.
void BuildCooler(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::Cooler());
  auto& cooler = root.AddComponent<CoolerController>();
  SceneObject& can = Part(root, "Cooler", {0.75f, 0.1f, -0.25f});
  AddMesh(can, mesh);
  // A child of the can, so the spray tips with it and its local forward direction keeps pointing
  // out of the nozzle.
  SceneObject& nozzle = Part(can, "Spray", {0.0f, 0.59f, 0.17f});
  ParticleSettings spray = ParticleSettings::Preset(ParticleStyle::Spray);
  spray.Direction = {0.0f, 0.0f, 1.0f};  // out of the nozzle
  spray.Speed = 2.5f;
  spray.Duration = 1.0f;
  spray.Lifetime = 0.6f;
  cooler.coolerTrans = &can.Transform();
  cooler.particle = &nozzle.AddComponent<platform::ParticleEffect>(spray);
  cooler.animationCurve = LerpType::EaseInOutQuad;
}

void BuildKey(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(KeyMesh());
  auto& key = root.AddComponent<KeyController>();
  SceneObject& bit = Part(root, "Key", {0.0f, 0.1f, 0.0f});
  AddMesh(bit, mesh);
  ParticleSettings sparks = ParticleSettings::Preset(ParticleStyle::Burst);
  sparks.StartColor = {1.0f, 0.9f, 0.4f, 1.0f};
  sparks.EndColor = {1.0f, 0.9f, 0.4f, 0.0f};
  key.keyTrans = &bit.Transform();
  // The height 0.62 is the centre of the bow in KeyMesh; change both together. As a child of the
  // key, the sparks travel with it.
  key.sparksParticle = &Part(bit, "Sparks", {0.0f, 0.62f, 0.0f}).AddComponent<platform::ParticleEffect>(sparks);
  key.animationCurve = LerpType::EaseInOutCubic;
}

}  // namespace

// Each name is tested on its own, so a library holding some of the tools gains just the missing
// ones and keeps those it has.
void RegisterPowerUpTemplates(platform::TemplateLibrary& templates) {
  if (!templates.IsRegistered(PowerUpTemplateNames::Wand)) templates.Register(PowerUpTemplateNames::Wand, BuildWand);
  if (!templates.IsRegistered(PowerUpTemplateNames::Hammer))
    templates.Register(PowerUpTemplateNames::Hammer, BuildHammer);
  if (!templates.IsRegistered(PowerUpTemplateNames::Cooler))
    templates.Register(PowerUpTemplateNames::Cooler, BuildCooler);
  if (!templates.IsRegistered(PowerUpTemplateNames::Key)) templates.Register(PowerUpTemplateNames::Key, BuildKey);
}

// Registering first lets the lookups succeed on a fresh library. A template that is not found
// leaves its pool field as it was. The fields refer to controllers on the library's templates, not
// to new instances.
void AssignPowerUpTemplates(PoolManager& pools, platform::TemplateLibrary& templates) {
  RegisterPowerUpTemplates(templates);
  if (SceneObject* t = templates.Get(PowerUpTemplateNames::Wand))
    pools.wandControllerTemplate = t->GetComponent<WandController>();
  if (SceneObject* t = templates.Get(PowerUpTemplateNames::Hammer))
    pools.hammerControllerTemplate = t->GetComponent<HammerController>();
  if (SceneObject* t = templates.Get(PowerUpTemplateNames::Cooler))
    pools.coolerControllerTemplate = t->GetComponent<CoolerController>();
  if (SceneObject* t = templates.Get(PowerUpTemplateNames::Key))
    pools.keyControllerTemplate = t->GetComponent<KeyController>();
}

}  // namespace quillmoor
