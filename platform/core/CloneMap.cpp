/*
 * Looks up the copy of an original during cloning and falls back to the original itself;
 * transforms are found through the object they belong to.
 */
#include "platform/core/CloneMap.h"

#include "platform/core/SceneObject.h"

namespace platform {

SceneObject* CloneMap::Map(SceneObject* original) const {
  auto it = objects.find(original);
  return it == objects.end() ? original : it->second;
}

Transform* CloneMap::Map(Transform* original) const {
  if (!original) return nullptr;
  auto it = objects.find(&original->Object());
  return it == objects.end() ? original : &it->second->Transform();
}

}  // namespace platform
