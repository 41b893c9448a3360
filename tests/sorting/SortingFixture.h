#pragma once
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "content/sorting/SortingContent.h"
#include "platform/core/Random.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"
#include "sorting/LevelAttempt.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"
#include "tests/support/EngineFixture.h"

namespace sortingtest {

using quillmoor::PuzzleColor;

/// A level attempt driven by the test: its state is set by hand, the win is counted.
class TestAttempt : public quillmoor::LevelAttempt {
 public:
  TestAttempt() { Register(); }
  ~TestAttempt() override { Unregister(); }

  quillmoor::IngameState state = quillmoor::IngameState::Ingame_Playing;
  quillmoor::LevelData level;
  quillmoor::HolderManager* holders = nullptr;
  platform::MaterialPropertyBlock block;
  int completedCalls = 0;

  quillmoor::IngameState GetIngameState() const override { return state; }
  platform::MaterialPropertyBlock& MPB() override { return block; }
  glm::vec4 GetColor(PuzzleColor color) const override {
    return {0.1f * static_cast<float>(static_cast<int>(color) + 1), 0.5f, 0.5f, 1.0f};
  }
  quillmoor::HolderManager* GetHolderManager() const override { return holders; }
  const quillmoor::LevelData* GetLevelData() const override { return &level; }
  void CompletedLevel() override { ++completedCalls; }
};

/// One piece of `cells` cells (in a row from x0) in the given layer.
inline void AddPiece(quillmoor::LevelData& level, int layer, PuzzleColor color, int cells, int x0 = 0) {
  while (static_cast<int>(level.balloonLayers.size()) <= layer)
    level.balloonLayers.emplace_back(static_cast<int32_t>(level.balloonLayers.size()));
  quillmoor::BalloonData piece(static_cast<int32_t>(level.balloonLayers[static_cast<size_t>(layer)].balloons.size() + 1), color);
  for (int i = 0; i < cells; ++i) piece.positions.emplace_back(x0 + i, layer);
  level.balloonLayers[static_cast<size_t>(layer)].balloons.push_back(piece);
}

/// The sorting half of the play scene (content templates, rope, lanes,
/// pools, physics) with a test-driven level attempt. Frames are 1/60 s.
class SortingTest : public testsupport::EngineTest {
 protected:
  TestAttempt attempt;
  quillmoor::SortingStage stage;

  void SetUp() override {
    platform::Random::Seed(1234);
    stage = quillmoor::AddSortingStage(Scene());
    attempt.holders = stage.Holders;
  }

  quillmoor::HolderManager& Lanes() { return *stage.Holders; }

  /// A balloon from the pool released the way a block does it.
  quillmoor::BalloonController& Release(PuzzleColor color, glm::vec3 at) {
    quillmoor::BalloonController* balloon = stage.Pool->GetBalloonController();
    balloon->Owner().Transform().SetPositionAndRotation(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    balloon->Owner().SetActive(true);
    balloon->OnInit(color);
    return *balloon;
  }

  /// Deals the attempt's level with holders appearing right in their rows
  /// (no travel), then runs until every holder is dealt and standing.
  void DealInPlace() {
    Lanes().spawnZ = Lanes().FrontRowZ();
    Lanes().OnInit();
    engine.RunUntil([&] { return !Lanes().IsSpawning(); }, 10000);
    Frames(200);
  }

  quillmoor::HolderController* Front(int lane) {
    auto list = Lanes().Lane(lane);
    return list.empty() ? nullptr : list.front();
  }
};

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace sortingtest
