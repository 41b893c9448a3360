#pragma once
#include <glm/vec3.hpp>

namespace platform {
class Scene;
class SceneObject;
class TemplateLibrary;
}  // namespace platform

namespace quillmoor {

class HolderManager;
class PoolManager;
class RopeManager;

/// Template names on the template shelf.
inline constexpr const char* BalloonTemplateName = "Balloon";
inline constexpr const char* HolderTemplateName = "Holder";
inline constexpr const char* RopeSegmentTemplateName = "RopeSegment";

/// How waiting balloons and the rope behave. Balloons are far lighter than
/// the rope's links (heavy balls stretch the rope apart) and well damped, so
/// a crowd settles calmly against the rope instead of jostling.
struct SortingPhysics {
  /// World units per second², along +z: from the board towards the rope.
  static constexpr float PullTowardsRope = 4.0f;
  static constexpr float BalloonMass = 0.02f;
  /// Per second.
  static constexpr float BalloonDrag = 2.5f;
  static constexpr float SegmentMass = 1.0f;
  static constexpr float SegmentDrag = 2.0f;
  static constexpr float SegmentAngularDrag = 2.0f;
  /// Height of the rope and of every waiting balloon.
  static constexpr float RopeHeight = 0.5f;
};

/// Registers the balloon, holder and rope-segment templates (idempotent).
void RegisterSortingTemplates(platform::TemplateLibrary& templates);

/// Where the sorting half of the play scene stands.
struct SortingStageSettings {
  /// World z of the rope, between the board and the lanes.
  float RopeZ = 4.0f;
  /// World units from the middle to each anchor.
  float RopeHalfWidth = 4.6f;
  /// World z of the holders' front row (2 beyond the rope in the play scene).
  float FrontRowZ = 6.0f;
  /// World z of the board's nearest edge to the camera; the walls reach back to it.
  float BoardNearZ = -8.0f;
};

/// The parts AddSortingStage made.
struct SortingStage {
  RopeManager* Rope = nullptr;
  HolderManager* Holders = nullptr;
  PoolManager* Pool = nullptr;
  platform::SceneObject* Walls = nullptr;
};

/// Adds to the scene: the sideways gravity, walls that keep waiting balloons
/// on the scene (left, right, and a stop behind the lanes for a broken rope),
/// the rope object with its two anchors (the rope itself is built by
/// RopeManager::OnInit), the holder lanes and the pools with their templates.
SortingStage AddSortingStage(platform::Scene& scene, const SortingStageSettings& settings = {});

}  // namespace quillmoor
