#pragma once

namespace platform {
class Scene;
}

namespace quillmoor {

/// Adds the showcase's overlay window (an immediate-mode panel shown while the
/// scene is loaded) when the host runs an overlay.
void BuildShowcaseOverlay(platform::Scene& scene);

}  // namespace quillmoor
