#pragma once
#include <string>

#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "screens/Toast.h"
#include "screens/ToastCard.h"

namespace toasttest {

/// A fresh engine with a 1080 × 1920 screen (one screen pixel per UI unit of
/// the overlay), and look-ups into the overlay by message id.
class ToastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(1080, 1920);
    platform::Screen::SetSafeArea(glm::vec4(0.0f));
  }
  void TearDown() override {
    quillmoor::Toast::UseGameFont(nullptr);
    platform::Screen::SetSize(540, 960);
    platform::Screen::SetSafeArea(glm::vec4(0.0f));
  }

  static quillmoor::Toast& Overlay() {
    quillmoor::Toast* overlay = quillmoor::Toast::Instance();
    if (!overlay) throw std::runtime_error("no toast overlay");
    return *overlay;
  }
  static int Visible() { return quillmoor::Toast::Instance() ? Overlay().VisibleCount() : 0; }
  static int Waiting() { return quillmoor::Toast::Instance() ? Overlay().WaitingCount() : 0; }

  static const quillmoor::Toast::Card* CardOf(uint64_t id) {
    if (!quillmoor::Toast::Instance()) return nullptr;
    for (int i = 0; i < Overlay().VisibleCount(); ++i) {
      const quillmoor::Toast::Card& card = Overlay().VisibleCard(i);
      if (card.Request && card.Request->Id == id) return &card;
    }
    return nullptr;
  }
  static bool IsWaiting(uint64_t id) {
    if (!quillmoor::Toast::Instance()) return false;
    for (int i = 0; i < Overlay().WaitingCount(); ++i)
      if (Overlay().WaitingRequest(i).Id == id) return true;
    return false;
  }
  /// The card's rectangle in the safe area: (x, y, width, height), UI units.
  static glm::vec4 RectOf(const quillmoor::Toast::Card& card) {
    const platform::RectTransform* rect = card.Rect.Get();
    return {rect->AnchoredPosition(), rect->SizeDelta()};
  }
  static std::string LabelOf(const quillmoor::Toast::Card& card) { return card.Label()->GetText(); }

  static double Now() { return platform::Time::UnscaledSinceStart(); }
  /// Runs one frame that moves the unscaled clock to this time.
  void StepTo(double time) { engine.Frame(time - Now()); }

  platform::Engine engine;
};

}  // namespace toasttest
