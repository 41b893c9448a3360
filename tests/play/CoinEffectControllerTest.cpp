/*
 * Steps one coin widget through its two animations, a drifting amount label and a flying reward
 * coin, and checks position, fade, callback and deactivation at chosen frames. The fixture wires
 * the controller's references by hand and runs one frame before any effect starts. Starting an
 * effect already takes its first animation step, so N steps are reached after N - 1 further
 * frames. When an effect ends it calls back once, switches its object off and restores full alpha
 * for the next use.
 */
#include "play/CoinEffectController.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace quillmoor {
namespace {

using platform::RectTransform;

// One coin widget under a canvas: its rectangle, group, the label panel and
// the icon panel, wired as the template wires them. Frames are 1/60 s.
class CoinEffectControllerTest : public ::testing::Test {
 protected:
  CoinEffectControllerTest() {
    auto& canvas = engine.ActiveScene().CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<platform::Canvas>();
    auto& root = engine.ActiveScene().CreateObject("CoinEffect", &canvas.Transform());
    rect = &root.AddComponent<RectTransform>();
    group = &root.AddComponent<platform::CanvasGroup>();
    auto& label = engine.ActiveScene().CreateObject("UpdateCoinPanel", &root.Transform());
    label.AddComponent<RectTransform>();
    text = &label.AddComponent<platform::Text>();
    auto& icon = engine.ActiveScene().CreateObject("RewardCoinPanel", &root.Transform());
    icon.AddComponent<RectTransform>();
    effect = &root.AddComponent<CoinEffectController>();
    effect->rectTransform.Reset(rect);
    effect->canvasGroup.Reset(group);
    effect->coinText.Reset(text);
    effect->updateCoinPanel.Reset(&label);
    effect->rewardCoinPanel.Reset(&icon);
    // Runs after the references are set, so the controller's first frame sees a complete widget.
    engine.RunFrames(1);
  }
  // Reads the object's own flag, which the effect clears when it has finished.
  bool Active() const { return effect->Owner().ActiveSelf(); }

  platform::Engine engine;
  RectTransform* rect = nullptr;
  platform::CanvasGroup* group = nullptr;
  platform::Text* text = nullptr;
  CoinEffectController* effect = nullptr;
};

TEST_F(CoinEffectControllerTest, TheAmountLabelDriftsAndFadesThenGoesBackToItsPool) {
  rect->SetAnchoredPosition({0, 0});
  group->Alpha = 0.3f;  // left over from an earlier use
  int done = 0;
  effect->OnInitCoinUpdateEffect({0, 200}, 30, [&] { ++done; });
  EXPECT_EQ(text->GetText(), "+30");
  EXPECT_TRUE(effect->updateCoinPanel->ActiveSelf());
  EXPECT_FALSE(effect->rewardCoinPanel->ActiveSelf());
  // The drift lasts 30 steps, so step 15 gives 200 × 15 / 30 = 100 and an alpha of 0.5. That alpha
  // also proves the fade began at 1 and not at the leftover 0.3.
  engine.RunFrames(14);  // 15 steps: half way
  EXPECT_NEAR(rect->AnchoredPosition().y, 100.0f, 0.01f);
  EXPECT_NEAR(group->Alpha, 0.5f, 1e-4f);
  engine.RunFrames(15);
  EXPECT_NEAR(rect->AnchoredPosition().y, 200.0f, 0.01f);
  // Arriving and finishing are separate: at step 30 the label is at its target but still active,
  // and the callback comes a frame later.
  EXPECT_TRUE(Active());
  EXPECT_EQ(done, 0);
  engine.RunFrames(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Active());
  // Restored even though the fade ended near zero, or the next user of the widget would start out
  // invisible.
  EXPECT_EQ(group->Alpha, 1.0f);
}

TEST_F(CoinEffectControllerTest, ACoinBurstsWaitsItsTurnAndFliesToTheCounter) {
  rect->SetAnchoredPosition({0, 0});
  int done = 0;
  // The coin bursts to the first point, waits, then flies to the second. Index 3 means the fourth
  // coin, whose wait is 0.03 s.
  effect->OnInitCoinRewardEffect(3, {100, 0}, {100, 300}, [&] { ++done; });
  EXPECT_FALSE(effect->updateCoinPanel->ActiveSelf());
  EXPECT_TRUE(effect->rewardCoinPanel->ActiveSelf());
  engine.RunFrames(11);  // 12 steps of the 0.2 s burst
  EXPECT_NEAR(rect->AnchoredPosition().x, 100.0f, 0.01f);
  EXPECT_NEAR(rect->AnchoredPosition().y, 0.0f, 0.01f);
  // 0.03 s is 1.8 frames, so the wait takes two of these three.
  engine.RunFrames(3);  // the 0.03 s wait of the fourth coin, then the flight begins
  const float flightStart = rect->AnchoredPosition().y;
  // Less than a tenth of the 300-unit flight, so the coin must have been held back before setting
  // off.
  EXPECT_LT(flightStart, 30.0f);
  engine.RunFrames(18);
  EXPECT_NEAR(rect->AnchoredPosition().y, 300.0f, 0.01f);
  // Leaves room for the closing step after arrival, where the callback and the switch-off happen.
  engine.RunFrames(2);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Active());
  EXPECT_EQ(group->Alpha, 1.0f);
}

TEST(CoinEffectText, TheSignIsThePrefixAndTheNumberItsMagnitude) {
  struct Case {
    int64_t amount;
    const char* text;
  };
  // Only amounts above zero get a plus, so zero reads "-0". The smallest 64-bit value has a
  // magnitude one larger than the type's maximum, so it can't simply be negated as a signed
  // number.
  const Case cases[] = {
      {150, "+150"}, {1, "+1"}, {-30, "-30"}, {0, "-0"}, {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(CoinEffectController::SignedAmountText(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace quillmoor
