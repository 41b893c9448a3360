#pragma once
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

// One frame of pointer input, for feeding the event system.
inline platform::PointerState PressAt(glm::vec2 p) {
  platform::PointerState s;
  s.Position = p;
  s.Pressed = s.Held = true;
  return s;
}
inline platform::PointerState HoldAt(glm::vec2 p) {
  platform::PointerState s;
  s.Position = p;
  s.Held = true;
  return s;
}
inline platform::PointerState ReleaseAt(glm::vec2 p) {
  platform::PointerState s;
  s.Position = p;
  s.Released = true;
  return s;
}
inline platform::PointerState Typed(std::string text) {
  platform::PointerState s;
  s.TextTyped = std::move(text);
  return s;
}
inline platform::PointerState KeyDown(SDL_Keycode key, bool ctrl = false) {
  platform::PointerState s;
  s.KeysDown = {key};
  s.CtrlHeld = ctrl;
  return s;
}

/// A fresh engine with a 1080 × 1920 screen and helpers to build UI trees.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(1080, 1920);
    platform::Screen::SetSafeArea(glm::vec4(0.0f));
  }
  void TearDown() override {
    platform::Screen::SetSize(540, 960);
    platform::Screen::SetSafeArea(glm::vec4(0.0f));
  }

  platform::Scene& Scene() { return engine.ActiveScene(); }

  /// A canvas scaled against 1080 × 1920, matching the height.
  platform::SceneObject& MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    platform::SceneObject& o = Scene().CreateObject(name);
    o.AddComponent<platform::RectTransform>();
    o.AddComponent<platform::Canvas>().SortOrder = sortOrder;
    o.AddComponent<platform::CanvasScaler>();
    return o;
  }

  /// A rectangle of a fixed size at the parent's centre (pivot at its centre).
  platform::SceneObject& MakeRect(const std::string& name, platform::SceneObject& parent, glm::vec2 position,
                                  glm::vec2 size) {
    platform::SceneObject& o = Scene().CreateObject(name, &parent.Transform());
    o.AddComponent<platform::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    return o;
  }

  platform::Engine engine;
};

}  // namespace uitest
