/*
 * Builds the ready-made objects that the physics tests share: a hinged chain of boxes and a single
 * ball with a body. BuildChain first places all the nodes with their bodies and then adds the
 * joints, since each joint needs the body of the node before it. The scene creates and keeps the
 * objects; Chain only points at them, so it must not be used after the scene is gone.
 */
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace physicstest {

/// A chain of box segments strung between two points, hinged like the game's
/// rope: the two ends kinematic, the rest locked to their height.
struct Chain {
  platform::SceneObject* Root = nullptr;
  std::vector<platform::SceneObject*> Nodes;
  float SegmentSize = 0.45f;

  // Null for node 0, which gets no joint, and for a node whose joint has been destroyed.
  platform::HingeJoint* Joint(int i) const { return Nodes[i]->GetComponent<platform::HingeJoint>(); }
  platform::RigidBody* Body(int i) const { return Nodes[i]->GetComponent<platform::RigidBody>(); }
  /// World position of the left end of node i (its joint's pivot).
  glm::vec3 LeftEnd(int i) const { return Nodes[i]->Transform().TransformPoint({-SegmentSize * 0.5f, 0, 0}); }
  glm::vec3 RightEnd(int i) const { return Nodes[i]->Transform().TransformPoint({SegmentSize * 0.5f, 0, 0}); }
};

// Needs at least two nodes, because the spacing divides by count - 1, and a direction that is not
// parallel to z, because the hinge axis would then have no length to normalise.
inline Chain BuildChain(platform::Scene& scene, glm::vec3 left, glm::vec3 right, int count, float limit = 25.0f) {
  using namespace platform;
  Chain chain;
  chain.Root = &scene.CreateObject("Chain");
  const glm::vec3 dir = glm::normalize(right - left);
  // The shortest turn that takes the box's local x axis onto the chain's direction.
  const glm::quat rotation = glm::quat(glm::vec3(1, 0, 0), dir);
  // Perpendicular to both the chain and z. A chain along +x gets the axis (0, -1, 0), so it bends
  // in the xz plane.
  glm::vec3 axis = glm::cross(dir, glm::vec3(0, 0, 1));
  axis = glm::normalize(axis);
  // Eleven nodes over 4.5 units give 4.5 / 10 = 0.45. The node centres sit on the end points, so
  // the outer boxes reach half a segment beyond them.
  chain.SegmentSize = glm::length(right - left) / static_cast<float>(count - 1);
  for (int i = 0; i < count; ++i) {
    SceneObject& node = scene.CreateObject("Seg_" + std::to_string(i), &chain.Root->Transform());
    node.Transform().SetPositionAndRotation(left + (right - left) * (static_cast<float>(i) / (count - 1)), rotation);
    node.AddComponent<BoxCollider>(glm::vec3(chain.SegmentSize, 0.15f, 0.15f));
    auto& body = node.AddComponent<RigidBody>();
    body.SetMass(0.5f);
    if (i == 0 || i == count - 1) {
      body.SetKinematic(true);
    } else {
      body.SetCollisionDetectionMode(CollisionDetection::ContinuousDynamic);
      body.SetConstraints(BodyConstraints::FreezePositionY);
      body.SetMaxAngularVelocity(50.0f);
    }
    chain.Nodes.push_back(&node);
  }
  for (int i = 1; i < count; ++i) {
    auto& joint = chain.Nodes[i]->AddComponent<HingeJoint>();
    joint.SetConnectedBody(chain.Body(i - 1));
    // The pivot is the node's left end, which at the start coincides with the right end of the
    // node before it.
    joint.SetAnchor({-chain.SegmentSize * 0.5f, 0, 0});
    // The joint takes its axis in the node's own space, so the world axis is turned back through
    // the node's rotation.
    joint.SetAxis(chain.Nodes[i]->Transform().InverseTransformDirection(axis));
    joint.SetUseLimits(true);
    joint.SetLimits({-limit, limit, 0.0f, 0.01f});
  }
  return chain;
}

inline platform::SceneObject& Ball(platform::Scene& scene, glm::vec3 at, float radius = 0.5f) {
  platform::SceneObject& ball = scene.CreateObject("Ball");
  ball.Transform().SetPosition(at);
  ball.AddComponent<platform::SphereCollider>(radius);
  ball.AddComponent<platform::RigidBody>();
  return ball;
}

}  // namespace physicstest
