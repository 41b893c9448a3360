/*
 * Builds the balloon, holder and rope-segment templates and lays out the physical stage they are
 * used on. The builders create meshes and materials once and share them, then store pointers to
 * the parts in each object's controller. AddSortingStage registers the templates first, sets
 * gravity, and places walls, rope anchors, lanes and the pool from the given settings. The rope
 * and the holder lanes are left configured but not started: the caller runs their OnInit once the
 * stage is complete.
 */
#include "content/sorting/SortingContent.h"

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/meshes/PropMeshes.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"

namespace quillmoor {
namespace {

using platform::SceneObject;

// One length feeds the segment's mesh, its collider and the rope manager's segmentSize. They have
// to agree, or links would overlap or leave gaps.
constexpr float SegmentLength = 0.45f;
// Thick enough that a balloon at the rope's height always meets it.
constexpr glm::vec3 SegmentColliderSize{SegmentLength, 0.4f, 0.3f};
constexpr glm::vec4 RopeColour{0.55f, 0.38f, 0.22f, 1.0f};
constexpr glm::vec4 AnchorColour{0.35f, 0.25f, 0.18f, 1.0f};

// Each call makes a separate material, so the callers keep theirs in a function-local static to
// share it.
std::shared_ptr<platform::Material> LitMaterial(const char* name, float metallic) {
  auto material = std::make_shared<platform::Material>(platform::Shaders::Lit());
  material->SetName(name);
  material->SetFloat("_Metallic", metallic);
  return material;
}

// The statics are created on the first call and reused after that, so balloons share one mesh and
// one material.
void BuildBalloon(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::Balloon());
  static const auto material = LitMaterial("Balloon", 0.4f);
  auto& balloon = root.AddComponent<BalloonController>();
  auto& body = root.AddComponent<platform::RigidBody>();
  body.SetMass(SortingPhysics::BalloonMass);
  body.SetDrag(SortingPhysics::BalloonDrag);
  body.SetAngularDrag(2.0f);
  // A balloon starts outside the simulation: kinematic, without gravity and with its collider off.
  // Code that lets it drift has to change all three, or it will hang still or pass through the
  // rope.
  body.SetKinematic(true);
  body.SetUseGravity(false);
  auto& collider = root.AddComponent<platform::SphereCollider>(platform::meshes::BalloonRadius);
  collider.SetEnabled(false);
  // These pointers refer to components on the same object, so the controller need not look them up
  // again.
  balloon.rigidbody3D = &body;
  balloon.sphereCollider = &collider;
  balloon.meshRenderer = &root.AddComponent<platform::MeshRenderer>(mesh, material);
}

// The cap and the slots hang under Body rather than the root. Moving or turning meshParent
// therefore carries the tray, its cap and the slot positions together, while the root stays in
// place.
void BuildHolder(SceneObject& root) {
  static const auto bodyMesh = std::make_shared<platform::Mesh>(platform::meshes::HolderBody());
  static const auto capMesh = std::make_shared<platform::Mesh>(platform::meshes::HolderCap());
  static const auto material = LitMaterial("Holder", 0.1f);
  platform::Scene& scene = root.GetScene();
  auto& holder = root.AddComponent<HolderController>();

  SceneObject& body = scene.CreateObject("Body", &root.Transform());
  holder.meshParent = &body.Transform();
  holder.meshRenderer = &body.AddComponent<platform::MeshRenderer>(bodyMesh, material);

  // The cap waits above the tray, hidden, and comes down onto it as the holder lifts away.
  SceneObject& cap = scene.CreateObject("Cap", &body.Transform());
  // The offset is local to Body, so the cap keeps its 0.9 of height above the tray wherever the
  // holder stands.
  cap.Transform().SetLocalPosition({0.0f, 0.9f, 0.0f});
  holder.capTrans = &cap.Transform();
  holder.capMeshRenderer = &cap.AddComponent<platform::MeshRenderer>(capMesh, material);
  cap.SetActive(false);

  // The mesh code supplies the slot positions, which keeps balloons aligned with the modelled
  // tray. It must supply at least SlotCount of them, as the loop indexes that many.
  const auto slots = platform::meshes::HolderSlotPositions();
  for (int i = 0; i < HolderController::SlotCount; ++i) {
    SceneObject& slot = scene.CreateObject("Slot" + std::to_string(i), &body.Transform());
    slot.Transform().SetLocalPosition(slots[static_cast<size_t>(i)]);
    holder.balloonSlots[static_cast<size_t>(i)] = &slot.Transform();
  }
}

// Unlike a balloon, a segment is a moving body from the start. Its mass of 1 is fifty times a
// balloon's 0.02, so the crowd leaning on the rope hardly shifts it.
void BuildRopeSegment(SceneObject& root) {
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::RopeSegment(SegmentLength, 0.05f));
  static const auto material = LitMaterial("Rope", 0.0f);
  // The colour goes in a property block, which leaves the shared material untouched.
  platform::MaterialPropertyBlock block;
  block.SetColor("_Color", RopeColour);
  root.AddComponent<platform::MeshRenderer>(mesh, material).SetPropertyBlock(block);
  root.AddComponent<platform::BoxCollider>(SegmentColliderSize);
  auto& body = root.AddComponent<platform::RigidBody>();
  body.SetMass(SortingPhysics::SegmentMass);
  body.SetDrag(SortingPhysics::SegmentDrag);
  body.SetAngularDrag(SortingPhysics::SegmentAngularDrag);
}

// A post standing at a rope end.
void AddAnchorPost(SceneObject& anchor) {
  // The post reuses the rope-segment shape, longer and thicker than a link.
  static const auto mesh = std::make_shared<platform::Mesh>(platform::meshes::RopeSegment(1.2f, 0.09f));
  static const auto material = LitMaterial("RopeAnchor", 0.0f);
  SceneObject& post = anchor.GetScene().CreateObject("Post", &anchor.Transform());
  // The segment shape runs along x, so a quarter turn about z stands it upright.
  post.Transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  post.Transform().SetLocalPosition({0.0f, -0.1f, 0.0f});
  platform::MaterialPropertyBlock block;
  block.SetColor("_Color", AnchorColour);
  post.AddComponent<platform::MeshRenderer>(mesh, material).SetPropertyBlock(block);
}

// A wall has a collider but no renderer and no rigid body, so it is unseen and stays put. The
// centre is given in world space.
void AddWall(SceneObject& parent, const char* name, glm::vec3 centre, glm::vec3 size) {
  SceneObject& wall = parent.GetScene().CreateObject(name, &parent.Transform());
  wall.Transform().SetPosition(centre);
  wall.AddComponent<platform::BoxCollider>(size);
}

}  // namespace

// Each name is checked on its own, so a template registered earlier under one of them is kept and
// the others are still added.
void RegisterSortingTemplates(platform::TemplateLibrary& templates) {
  if (!templates.IsRegistered(BalloonTemplateName)) templates.Register(BalloonTemplateName, BuildBalloon);
  if (!templates.IsRegistered(HolderTemplateName)) templates.Register(HolderTemplateName, BuildHolder);
  if (!templates.IsRegistered(RopeSegmentTemplateName)) templates.Register(RopeSegmentTemplateName, BuildRopeSegment);
}

SortingStage AddSortingStage(platform::Scene& scene, const SortingStageSettings& settings) {
  platform::TemplateLibrary& templates = scene.GetEngine().Templates();
  // Has to come before the lookups further down, which fetch these templates by name.
  RegisterSortingTemplates(templates);
  SortingStage stage;

  // Waiting balloons drift from the board towards the rope and the lanes.
  scene.Service<platform::PhysicsWorld>().SetGravity({0.0f, 0.0f, SortingPhysics::PullTowardsRope});

  SceneObject& walls = scene.CreateObject("Walls");
  stage.Walls = &walls;
  const float y = SortingPhysics::RopeHeight;
  const float farZ = settings.FrontRowZ + 6.0f;  // a broken rope lets balloons through to here
  // With the default settings farZ is 12, so the side walls are 20 long and centred at z = 2.
  const float length = farZ - settings.BoardNearZ;
  const float midZ = (farZ + settings.BoardNearZ) * 0.5f;
  // The walls stand just outside the anchors. With a half width of 4.6 the centre is at 4.9, and
  // half the 0.4 thickness puts the inner face at 4.7.
  const float wallX = settings.RopeHalfWidth + 0.3f;
  AddWall(walls, "LeftWall", {-wallX, y, midZ}, {0.4f, 2.0f, length});
  AddWall(walls, "RightWall", {wallX, y, midZ}, {0.4f, 2.0f, length});
  AddWall(walls, "FarWall", {0.0f, y, farZ}, {2.0f * wallX, 2.0f, 0.4f});
  AddWall(walls, "NearWall", {0.0f, y, settings.BoardNearZ}, {2.0f * wallX, 2.0f, 0.4f});

  SceneObject& ropeObject = scene.CreateObject("Rope");
  // The rope object sits at ground level and its anchors carry the height, so an anchor's local y
  // equals its world y.
  ropeObject.Transform().SetPosition({0.0f, 0.0f, settings.RopeZ});
  auto& rope = ropeObject.AddComponent<RopeManager>();
  // The sign gives the side: -1 puts the anchor at negative x and stores it as leftAnchor, +1 does
  // the same for the right.
  for (const auto& [name, side] : {std::pair{"RopeLeftAnchor", -1.0f}, std::pair{"RopeRightAnchor", 1.0f}}) {
    SceneObject& anchor = scene.CreateObject(name, &ropeObject.Transform());
    anchor.Transform().SetLocalPosition({side * settings.RopeHalfWidth, y, 0.0f});
    AddAnchorPost(anchor);
    (side < 0.0f ? rope.leftAnchor : rope.rightAnchor) = &anchor.Transform();
  }
  // The rope gets its template and link length here, both of which must be in place before its
  // OnInit.
  rope.segmentTemplate = templates.Get(RopeSegmentTemplateName);
  rope.segmentSize = SegmentLength;
  stage.Rope = &rope;

  SceneObject& lanes = scene.CreateObject("HolderLanes");
  auto& holders = lanes.AddComponent<HolderManager>();
  holders.SetFrontRowZ(settings.FrontRowZ);
  stage.Holders = &holders;

  SceneObject& pool = scene.CreateObject("PoolManager");
  auto& pools = pool.AddComponent<PoolManager>();
  // A lookup that finds nothing leaves the pool's template pointer as it was. The cell and piece
  // templates are not set here; BuildSortingScene adds them.
  if (SceneObject* balloon = templates.Get(BalloonTemplateName))
    pools.balloonControllerTemplate = balloon->GetComponent<BalloonController>();
  if (SceneObject* holder = templates.Get(HolderTemplateName))
    pools.holderControllerTemplate = holder->GetComponent<HolderController>();
  stage.Pool = &pools;
  return stage;
}

}  // namespace quillmoor
