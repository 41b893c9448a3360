#pragma once

namespace platform {
class Scene;
}

namespace quillmoor {

class LevelData;

/// The light and the background gradient of a scene showing a level: the
/// sun from the upper left, and the level's own top and bottom colours (a
/// soft sky-to-sand gradient when there is no level).
void AddLevelBackdrop(platform::Scene& scene, const LevelData* level);

}  // namespace quillmoor
