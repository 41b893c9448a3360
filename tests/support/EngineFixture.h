#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace testsupport {

/// A fresh engine per test with an empty active scene; frames are 1/60 s.
class EngineTest : public ::testing::Test {
 protected:
  /// Declared before the engine so it outlives it: the engine's shutdown still
  /// delivers OnDisable / OnDestroy to recorders.
  std::vector<std::string> journal;
  platform::Engine engine;
  platform::Scene& Scene() { return engine.ActiveScene(); }
  platform::SceneObject& Create(const std::string& name, platform::SceneObject* parent = nullptr) {
    return Scene().CreateObject(name, parent ? &parent->Transform() : nullptr);
  }
  void Frames(int n) { engine.RunFrames(n); }
};

/// Records every life-cycle call as "name:Hook" into a shared journal.
class Recorder : public platform::ComponentOf<Recorder> {
 public:
  explicit Recorder(std::vector<std::string>* journal = nullptr, std::string tag = "") : journal(journal), tag(std::move(tag)) {}
  void OnCreate() override { Note("Create"); }
  void OnEnable() override { Note("Enable"); }
  void OnStart() override { Note("Start"); }
  void OnUpdate() override {
    ++updates;
    Note("Update");
  }
  void OnLateUpdate() override { Note("Late"); }
  void OnDisable() override { Note("Disable"); }
  void OnDestroy() override { Note("Destroy"); }
  void OnAppPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnAppQuit() override { Note("Quit"); }

  int updates = 0;

 private:
  void Note(const char* hook) {
    if (journal) journal->push_back((tag.empty() ? Name() : tag) + ":" + hook);
  }
  std::vector<std::string>* journal;
  std::string tag;
};

}  // namespace testsupport
