#include "content/showcase/Showcase.h"

#include "content/showcase/ShowcaseOverlay.h"
#include "content/showcase/ShowcaseUi.h"
#include "platform/core/SceneManager.h"

namespace quillmoor {

void BuildShowcase(platform::Scene& scene) {
  AddShowcaseWorld(scene);
  // The UI and the overlay window are drawn over the world.
  BuildShowcaseUi(scene);
  BuildShowcaseOverlay(scene);
}

void RegisterShowcase(platform::SceneManager& scenes) { scenes.Register(ShowcaseSceneName, BuildShowcase); }

}  // namespace quillmoor
