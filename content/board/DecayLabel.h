#pragma once

namespace platform {
class SceneObject;
}

namespace quillmoor {

class DecayStateController;

/// Adds the countdown label under a decay overlay: a small screen-space
/// canvas whose text the overlay keeps over its flames. (Its own file: the
/// UI's sprite type and the 3D sprite type share a name.)
void AddDecayCountdownLabel(platform::SceneObject& overlay, DecayStateController& decay);

}  // namespace quillmoor
