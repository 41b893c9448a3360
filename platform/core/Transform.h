#pragma once
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform {

class SceneObject;

/// Position, rotation and scale of a scene object relative to its parent, and
/// its place among its siblings. World space is y up; a positive turn about y
/// takes +z towards +x. World values are cached and recomputed lazily.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *owner; }

  // ---- hierarchy ----
  Transform* Parent() const { return parent; }
  const std::vector<Transform*>& Children() const { return children; }
  int ChildCount() const { return static_cast<int>(children.size()); }
  /// The i-th child, or null when out of range.
  Transform* Child(int index) const;
  /// Finds a descendant by a "/"-separated path of names ("Body/Cap").
  Transform* Find(std::string_view path) const;
  /// Re-parents this transform (null: a root). With worldPositionStays the
  /// world pose is kept; otherwise the local values are kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& ancestor) const;
  Transform& Root();
  /// Index among the parent's children (or among the roots: 0).
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  /// Moves to the end of the parent's children: drawn last, on top.
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // ---- local values ----
  glm::vec3 LocalPosition() const { return localPosition; }
  glm::quat LocalRotation() const { return localRotation; }
  glm::vec3 LocalScale() const { return localScale; }
  void SetLocalPosition(glm::vec3 p);
  void SetLocalRotation(glm::quat r);
  void SetLocalScale(glm::vec3 s);
  /// Local rotation as Euler angles in degrees (z, then x, then y applied).
  glm::vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(glm::vec3 degrees);

  // ---- world values ----
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  /// World scale, ignoring any shear from rotated non-uniform parents.
  glm::vec3 LossyScale() const;
  void SetPosition(glm::vec3 p);
  void SetRotation(glm::quat r);
  void SetPositionAndRotation(glm::vec3 p, glm::quat r);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(glm::vec3 degrees);

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(glm::vec3 localPoint) const;
  glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;
  glm::vec3 TransformDirection(glm::vec3 localDirection) const;
  glm::vec3 InverseTransformDirection(glm::vec3 worldDirection) const;
  glm::vec3 Forward() const;  ///< world +z of this transform
  glm::vec3 Right() const;    ///< world +x
  glm::vec3 Up() const;       ///< world +y

  /// Turns about an axis in local space (world space when worldSpace) by degrees.
  void Rotate(glm::vec3 axis, float degrees, bool worldSpace = false);
  void Translate(glm::vec3 delta, bool worldSpace = true);

  /// Bumped whenever this transform's world pose may have changed; renderers
  /// and physics compare it to skip unchanged objects.
  uint64_t Version() const { return version; }

  /// Rotation from Euler angles in degrees, z then x then y.
  static glm::quat FromEuler(glm::vec3 degrees);
  static glm::vec3 ToEuler(glm::quat rotation);

 private:
  friend class SceneObject;
  friend class Engine;
  void MarkDirty();
  void Detach();

  SceneObject* owner;
  Transform* parent = nullptr;
  std::vector<Transform*> children;
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  mutable glm::mat4 world{1.0f};
  mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool dirty = true;
  uint64_t version = 1;
};

}  // namespace platform
