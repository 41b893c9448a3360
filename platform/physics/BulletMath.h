#pragma once
// Conversions between glm and Bullet, for the physics sources only.
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Transform.h"

namespace platform::bulletmath {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

/// A Bullet frame is the object's world position and rotation; scale is baked
/// into the shapes instead.
inline btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

inline glm::vec3 AbsScale(const Transform& t) { return glm::abs(t.LossyScale()); }

}  // namespace platform::bulletmath
