#include "content/showcase/Showcase.h"

#include "platform/core/SceneManager.h"

namespace quillmoor {

void BuildShowcase(platform::Scene& scene) {
  const ShowcaseWorld world = AddShowcaseWorld(scene);
  (void)world;
  // The UI and overlay parts join here, one call each, drawn over the world.
}

void RegisterShowcase(platform::SceneManager& scenes) { scenes.Register(ShowcaseSceneName, BuildShowcase); }

}  // namespace quillmoor
