#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class RigidBody;
}

namespace quillmoor {

/// The rope: a chain of physics segments strung between two anchors, each
/// hinged to the one before so it bends within limits. In the play scene it
/// stands between the board and the holder lanes and holds back the waiting
/// balloons; it does not count them (the in-game controller does, and breaks
/// it when too many wait).
class RopeManager : public platform::ComponentOf<RopeManager> {
 public:
  RopeManager() = default;
  /// Copies the settings; a copy starts without segments.
  RopeManager(const RopeManager& other);

  // ---- scene settings ----
  /// The rope's two ends.
  platform::Transform* leftAnchor = nullptr;
  platform::Transform* rightAnchor = nullptr;
  /// One segment: an object with a rigid body and a collider (a template).
  platform::SceneObject* segmentTemplate = nullptr;
  /// World units: length of one segment, the spacing the node count is based on.
  float segmentSize = 0.45f;
  /// Degrees each joint may bend either way.
  float limitAngle = 25.0f;

  /// (Re)builds the rope between the anchors, whole and unbroken. Builds
  /// nothing when an anchor or the template is missing or the anchors are
  /// closer than 0.01.
  void OnInit();
  /// Parts the rope in the middle (at node count ÷ 2); only the first call does anything.
  void OnBreak();
  /// Plays the rope-spawn effect at every segment (the rope was strengthened).
  void PlayEffects();
  /// Destroys the segments.
  void Clear();

  /// The segments from the left anchor (0) to the right; null for one
  /// destroyed by someone else.
  std::vector<platform::SceneObject*> Nodes() const;
  int NodeCount() const { return static_cast<int>(nodes.size()); }
  bool IsBroken() const { return isBroken; }

  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& map) override;

 private:
  /// Hinges node to target at node's left end, turning about worldHingeAxis.
  void ConnectHinge(platform::SceneObject& node, platform::RigidBody* target, float segHeight, glm::vec3 worldHingeAxis);

  std::vector<platform::Ref<platform::SceneObject>> nodes;
  bool isBroken = false;
};

}  // namespace quillmoor
