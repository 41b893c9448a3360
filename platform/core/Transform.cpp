/*
 * Keeps a tree of poses in which the local values are the source and the world matrix and rotation
 * are a cache. Setters that change the pose, world ones included, store local values and call
 * MarkDirty, which invalidates the whole subtree; LocalToWorld rebuilds the cache on the next
 * read, parents first. World getters go through that call, apart from LossyScale, which multiplies
 * the local scales directly. Parent and child links are kept on both sides, so they have to change
 * together.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/SceneObject.h"

namespace platform {

Transform* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children[index];
}

// At each level the first child with the name is taken, with no way back if its subtree lacks the
// rest. An empty path gives this transform itself; a missing name gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    // For "Body/Cap" the slash is at 4, so this is "Body" and "Cap" remains; without a slash it is
    // the whole rest.
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children)
      if (c->Object().Name() == name) {
        next = c;
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

// Only unlinks. Marking the pose dirty and telling the owner are left to the caller.
void Transform::Detach() {
  if (!parent) return;
  auto& siblings = parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent) return;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // would make a cycle
  // World pose and active state depend on the old parent, so they are read before the link is cut.
  const glm::vec3 p = Position();
  const glm::quat r = Rotation();
  const glm::vec3 s = LossyScale();
  const bool wasActive = owner->ActiveInHierarchy();
  Detach();
  parent = newParent;
  if (parent) parent->children.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPosition = parent->InverseTransformPoint(p);
      localRotation = glm::normalize(glm::inverse(parent->Rotation()) * r);
      const glm::vec3 ps = parent->LossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3 locally. An axis the parent scales
      // to zero gets 0 instead of a division by zero.
      localScale = glm::vec3(ps.x != 0 ? s.x / ps.x : 0, ps.y != 0 ? s.y / ps.y : 0, ps.z != 0 ? s.z / ps.z : 0);
    } else {
      localPosition = p;
      localRotation = r;
      localScale = s;
    }
  }
  MarkDirty();
  // Comes last, so the owner sees the new parent and pose already in place.
  owner->OnParentChanged(wasActive);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent) t = t->parent;
  return *t;
}

int Transform::SiblingIndex() const {
  if (!parent) return 0;
  auto it = std::find(parent->children.begin(), parent->children.end(), this);
  return static_cast<int>(it - parent->children.begin());
}

// The index is the final place, counted with this transform taken out: moving A to 1 in A, B, C
// gives B, A, C. The order does not affect the pose, so only the version changes.
void Transform::SetSiblingIndex(int index) {
  if (!parent) return;
  auto& siblings = parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
  ++version;
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::MarkDirty() {
  // Called on every pose change (physics writes back each body every step), so
  // no allocation here; scene hierarchies are shallow enough to recurse.
  dirty = true;
  ++version;
  // Goes on even into children that are already dirty, so that every descendant's version moves
  // with each change.
  for (Transform* child : children) child->MarkDirty();
}

void Transform::SetLocalPosition(glm::vec3 p) {
  localPosition = p;
  MarkDirty();
}

void Transform::SetLocalRotation(glm::quat r) {
  localRotation = glm::normalize(r);
  MarkDirty();
}

void Transform::SetLocalScale(glm::vec3 s) {
  localScale = s;
  MarkDirty();
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(localRotation); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }

const glm::mat4& Transform::LocalToWorld() const {
  if (dirty) {
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::toMat4(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
    if (parent) {
      world = parent->LocalToWorld() * local;
      // Rotation is cached apart from the matrix, which has scale mixed into it.
      worldRotation = glm::normalize(parent->Rotation() * localRotation);
    } else {
      world = local;
      worldRotation = localRotation;
    }
    dirty = false;
  }
  return world;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

glm::quat Transform::Rotation() const {
  // Called only to refresh worldRotation.
  LocalToWorld();
  return worldRotation;
}

glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = localScale;
  for (const Transform* t = parent; t; t = t->parent) s *= t->localScale;
  return s;
}

void Transform::SetPosition(glm::vec3 p) {
  localPosition = parent ? parent->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::SetRotation(glm::quat r) {
  localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * r : r);
  MarkDirty();
}

void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat r) {
  SetPosition(p);
  SetRotation(r);
}

glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f)); }

glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
  return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(Rotation()) * d; }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::Rotate(glm::vec3 axis, float degrees, bool worldSpace) {
  // The axis may have any length but zero, which cannot be normalized.
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // A turn multiplied on the left is about world axes, one on the right about the transform's own
  // axes.
  if (worldSpace)
    SetRotation(turn * Rotation());
  else
    SetLocalRotation(localRotation * turn);
}

void Transform::Translate(glm::vec3 delta, bool worldSpace) {
  if (worldSpace)
    SetPosition(Position() + delta);
  else
    SetPosition(Position() + TransformDirection(delta));
}

glm::quat Transform::FromEuler(glm::vec3 d) {
  const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(glm::quat q) {
  // Inverse of FromEuler (y · x · z), angles in [0, 360).
  const glm::mat3 m = glm::toMat3(glm::normalize(q));
  // This element holds minus the sine of x. Rounding can push it just past 1, where asin would
  // give NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at 90 or -90 degrees, y and z turn about the same axis, so y takes the whole turn:
    // (90, 30, 10) comes back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float radians) {
    float deg = glm::degrees(radians);
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle such as -0.0001 would end up just below or at 360; it becomes 0 to
    // stay in range.
    if (deg >= 359.9995f) deg = 0.0f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace platform
