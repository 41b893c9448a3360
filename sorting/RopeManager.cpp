/*
 * Strings a chain of cloned physics segments between two anchors and hinges each one to its
 * predecessor. OnInit works in two passes: the first places the segments and sets up their bodies,
 * the second joins neighbours through ConnectHinge. The list of nodes runs from left to right and
 * is what OnBreak, PlayEffects and Clear work from. OnBreak parts the chain by removing one hinge,
 * so the segments themselves stay until Clear or the next OnInit.
 */
#include "sorting/RopeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "play/EffectManager.h"
#include "platform/core/CloneMap.h"
#include "platform/core/Engine.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace quillmoor {
namespace {

// A vector this short has no direction to keep: it normalises to zero.
glm::vec3 NormalizeOrZero(glm::vec3 v) {
  const float length = glm::length(v);
  return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

// Pads to two digits: 3 gives RopeSeg_03 and 100 gives RopeSeg_100. The buffer has room for any
// int.
std::string SegmentName(int index) {
  char name[24];
  std::snprintf(name, sizeof name, "RopeSeg_%02d", index);
  return name;
}

}  // namespace

// The node list and the broken flag keep their defaults, so two ropes never hold the same segments
// and destroy them twice.
RopeManager::RopeManager(const RopeManager& other)
    : ComponentOf(other),
      leftAnchor(other.leftAnchor),
      rightAnchor(other.rightAnchor),
      segmentTemplate(other.segmentTemplate),
      segmentSize(other.segmentSize),
      limitAngle(other.limitAngle) {}

void RopeManager::OnInit() {
  // Clearing comes before the checks below, so a rebuild that stops early leaves an empty rope,
  // not the old one.
  Clear();
  isBroken = false;
  if (!leftAnchor || !rightAnchor || !segmentTemplate) return;

  const glm::vec3 left = leftAnchor->Position();
  const glm::vec3 right = rightAnchor->Position();
  const float distance = glm::length(right - left);
  if (distance < 0.01f) return;

  // Round half to even (the default rounding mode): 2.5 lengths make 2 segments' worth of gaps.
  const int gaps = segmentSize > 0.0f ? static_cast<int>(std::nearbyint(distance / segmentSize)) : 0;
  // At least two nodes, so both ends exist and the division by count - 1 below is never by zero.
  // Anchors 2.8 apart with segments of 0.45 give 6.22, so 6 gaps and 7 nodes, spaced 2.8 / 6 =
  // 0.467 to reach both anchors exactly.
  const int count = std::max(2, gaps + 1);

  const glm::vec3 dir = (right - left) / distance;
  const glm::quat rotation = glm::rotation(glm::vec3(1.0f, 0.0f, 0.0f), dir);
  // The rope bends across its own line in the plane the balloons move in;
  // a rope along z would give no axis that way, so it falls back to y.
  glm::vec3 axis = NormalizeOrZero(glm::cross(dir, glm::vec3(0.0f, 0.0f, 1.0f)));
  // The axis has length one or zero here, so this test just tells whether the cross product
  // vanished. A rope along +z falls back to the axis (-1, 0, 0).
  if (glm::dot(axis, axis) < 0.001f) axis = NormalizeOrZero(glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f)));

  EffectManager* effects = EffectManager::Instance();
  for (int i = 0; i < count; ++i) {
    const float along = std::clamp(static_cast<float>(i) / static_cast<float>(count - 1), 0.0f, 1.0f);
    const glm::vec3 p = left + (right - left) * along;
    platform::SceneObject& node = platform::Instantiate(*segmentTemplate, p, rotation, &GetTransform());
    node.SetName(SegmentName(i));
    if (effects) effects->PlayRopeSpawnEffect(p);
    if (auto* body = node.GetComponent<platform::RigidBody>()) {
      if (i == 0 || i == count - 1) {
        body->SetKinematic(true);  // the two ends are fixed
      } else {
        body->SetKinematic(false);
        body->SetCollisionDetectionMode(platform::CollisionDetection::ContinuousDynamic);
        // Free segments keep the height they were spawned at.
        body->SetConstraints(platform::BodyConstraints::FreezePositionY);
        body->SetMaxAngularVelocity(50.0f);
      }
    }
    nodes.emplace_back(&node);
  }
  // Starts at 1 because each hinge sits on the right-hand node of a pair; node 0 has none.
  for (int i = 1; i < count; ++i) {
    platform::SceneObject* node = nodes[static_cast<size_t>(i)].Get();
    platform::SceneObject* previous = nodes[static_cast<size_t>(i - 1)].Get();
    if (node) ConnectHinge(*node, previous ? previous->GetComponent<platform::RigidBody>() : nullptr, segmentSize, axis);
  }
}

void RopeManager::ConnectHinge(platform::SceneObject& node, platform::RigidBody* target, float segHeight,
                               glm::vec3 worldHingeAxis) {
  auto& joint = node.AddComponent<platform::HingeJoint>();
  joint.SetConnectedBody(target);
  joint.SetEnableCollision(false);
  // Local x points towards the right anchor, so minus half a length is the left end: -0.225 for a
  // segment of 0.45.
  joint.SetAnchor({-segHeight * 0.5f, 0.0f, 0.0f});
  // The joint takes its axis in the segment's own space, and the segment is rotated to follow the
  // rope.
  joint.SetAxis(node.Transform().InverseTransformDirection(worldHingeAxis));
  joint.SetUseLimits(true);
  joint.SetLimits({.Min = -limitAngle, .Max = limitAngle, .Bounciness = 0.0f, .ContactDistance = 0.01f});
}

void RopeManager::OnBreak() {
  if (isBroken || nodes.empty()) return;
  // With 7 nodes this is node 3, whose hinge holds it to node 2, leaving halves of 3 and 4 nodes.
  // A built rope has at least 2 nodes, so the index is never 0, the node without a hinge.
  platform::SceneObject* middle = nodes[nodes.size() / 2].Get();
  platform::HingeJoint* joint = middle ? middle->GetComponent<platform::HingeJoint>() : nullptr;
  // Leaves the flag off, since nothing was parted.
  if (!joint) return;
  platform::Engine::Current().DestroyImmediate(*joint);
  isBroken = true;
}

void RopeManager::PlayEffects() {
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  for (const auto& node : nodes)
    if (platform::SceneObject* o = node.Get()) effects->PlayRopeSpawnEffect(o->Transform().Position());
}

void RopeManager::Clear() {
  for (const auto& node : nodes)
    if (platform::SceneObject* o = node.Get()) platform::Engine::Current().DestroyImmediate(*o);
  nodes.clear();
  isBroken = false;
}

std::vector<platform::SceneObject*> RopeManager::Nodes() const {
  std::vector<platform::SceneObject*> list;
  list.reserve(nodes.size());
  for (const auto& node : nodes) list.push_back(node.Get());
  return list;
}

void RopeManager::OnDestroy() {
  // Segments below this object go with it; destroying them again from here
  // would tear them out of a subtree the engine is already taking apart.
  if (Owner().IsDestroyed())
    for (auto& node : nodes)
      if (platform::SceneObject* o = node.Get(); o && o->Transform().IsChildOf(GetTransform())) node.Reset();
  // When just this component is removed, its segments are still listed and go here. When the whole
  // object goes, what remains listed is any segment moved out from under it.
  Clear();
}

// The segment template is not remapped, so a clone goes on building from the same one.
void RopeManager::RemapReferences(const platform::CloneMap& map) {
  leftAnchor = map.Map(leftAnchor);
  rightAnchor = map.Map(rightAnchor);
}

}  // namespace quillmoor
