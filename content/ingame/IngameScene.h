#pragma once
#include <memory>
#include <string>

namespace platform {
class Scene;
class SceneManager;
}  // namespace platform

namespace quillmoor {

class IngameManager;
class IngameViewController;

/// The play scene's name.
inline constexpr const char* IngameSceneName = "Ingame";

struct IngameSceneOptions {
  /// When above 0, this level is played as a test level (nothing is
  /// recorded in the player document); otherwise the player's own level.
  int TestLevel = 0;
};

/// What BuildIngameScene made, for the host and for tests.
struct IngameScene {
  IngameManager* Controller = nullptr;
  IngameViewController* View = nullptr;
};

/// Builds the play scene: services, effects, camera rig, light, background,
/// board, rope, holder lanes, pools, confetti, the in-game view and the
/// controller, wired to one another. The stage is sized for the level that
/// will be played.
IngameScene BuildIngameScene(platform::Scene& scene, const IngameSceneOptions& options = {});

/// Adds the in-game view (its own canvas and event system) to the scene.
IngameViewController& AddIngameView(platform::Scene& scene);

/// Registers the play scene under IngameSceneName.
void RegisterIngameScene(platform::SceneManager& scenes, const IngameSceneOptions& options = {});

}  // namespace quillmoor
