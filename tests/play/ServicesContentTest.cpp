/*
 * Checks the objects built from the services templates: the persistent services object, the first
 * player document, the effect manager and the coin widget. The tests build them through the same
 * functions against a fresh engine and an in-memory preference store. Much of the checking is
 * about identity, that a clone refers to its own parts and that a second call gives back the first
 * result. Static state such as the coin total and the cached clips outlives a single test, so the
 * fixture resets or reopens it.
 */
#include <set>

#include <gtest/gtest.h>

#include "content/services/ServicesContent.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "play/CoinEffectController.h"
#include "play/EffectManager.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/ServicesManager.h"

namespace quillmoor {
namespace {

// The authored templates, cloned as the game clones them.
class ServicesContentTest : public ::testing::Test {
 protected:
  // The coin total is static, so it is set to −1 here and again in the destructor to keep one
  // test's total out of the next.
  ServicesContentTest() {
    // Clips are cached for the process; an earlier suite may have closed the
    // device they were loaded for, and a cached clip does not reopen it.
    platform::AudioDevice::Open();
    PlayerDataHandler::CurrentTotalCoin = -1;
  }
  ~ServicesContentTest() override { PlayerDataHandler::CurrentTotalCoin = -1; }
  // Runs once after the last test of the suite, not after each test, so the tests share one open
  // device.
  static void TearDownTestSuite() { platform::AudioDevice::Close(); }

  // Members are destroyed in reverse order, so the engine goes first and the in-memory store is
  // still there while it shuts down.
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  platform::Engine engine;
};

TEST_F(ServicesContentTest, TheServicesObjectIsMadeOnceWithItsManagersWired) {
  ServicesManager& services = EnsureServices(engine);
  EXPECT_EQ(&EnsureServices(engine), &services);
  EXPECT_EQ(&services.Owner().GetScene(), &engine.Scenes().Persistent());

  SoundManager* sound = services.SoundManager();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->soundSource.Get(), nullptr);
  ASSERT_NE(sound->musicSource.Get(), nullptr);
  EXPECT_EQ(&sound->musicSource->Owner().GetScene(), &engine.Scenes().Persistent()) << "the clone's own source";
  // ClipByName gives a pointer to the manager's clip entry, so the star reads the clip stored
  // there. Every listed name must have an entry, or this would dereference null.
  for (std::string_view name : SoundManager::ClipNames) EXPECT_NE(*sound->ClipByName(name), nullptr) << name;

  ASSERT_NE(services.CoinManager(), nullptr);
  EXPECT_EQ(PlayerDataHandler::CreateInitialData().TotalCoins, InitialCoinsSetting);
}

TEST_F(ServicesContentTest, AFirstTimePlayerGetsTheStartingDocumentOnce) {
  ASSERT_TRUE(WriteFirstPlayerDocument(engine));
  const std::optional<PlayerData> first = PlayerDataHandler::LoadDocument();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->TotalCoins, InitialCoinsSetting);
  EXPECT_EQ(first->CurrentLevel, 1);
  for (const int32_t count : {first->SlotCount, first->WandCount, first->SwapCount, first->HammerCount, first->CoolerCount})
    EXPECT_EQ(count, 1);

  // A player who has played keeps what they have.
  PlayerDataHandler::UpdateHammerCount(-1);
  EXPECT_FALSE(WriteFirstPlayerDocument(engine));
  EXPECT_EQ(PlayerDataHandler::GetHammerCount(), 0);

  // So does one whose document cannot be read now: it is not replaced.
  platform::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, "{not json");
  EXPECT_FALSE(WriteFirstPlayerDocument(engine));
  // The raw text is compared because the document cannot be parsed, so loading it could not show
  // that it was left alone.
  EXPECT_EQ(platform::Prefs::GetString(PlayerDataHandler::PLAYER_DATA), "{not json");
}

TEST_F(ServicesContentTest, TheEffectManagerHasADistinctTemplateForEveryKind) {
  EffectManager& effects = CreateEffectManager(engine);
  EXPECT_EQ(EffectManager::Instance(), &effects);
  // A set keeps equal pointers once, so its size matches the number of kinds only if no two kinds
  // share a template.
  std::set<const platform::ParticleEffect*> distinct;
  for (size_t i = 0; i < EffectKindCount; ++i) {
    SCOPED_TRACE(EffectTemplateName(static_cast<int>(i)));
    ASSERT_NE(effects.Templates[i], nullptr);
    distinct.insert(effects.Templates[i]);
    platform::ParticleEffect* played = effects.Play(static_cast<EffectKind>(i), {0, 0, 0});
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->IsPlaying());
    // The last particle can start as emission ends and live for the longest jittered lifetime.
    // With a lifetime of 1 s, jitter 0.2 and duration 0.5 s that is 1.7 s, which must not exceed
    // the busy time.
    EXPECT_LE(played->Settings.Lifetime * (1.0f + played->Settings.Jitter) + played->Settings.Duration,
              EffectManager::EffectBusySeconds)
        << "an effect must be over before its object is taken again";
  }
  EXPECT_EQ(distinct.size(), EffectKindCount);
}

TEST_F(ServicesContentTest, ACoinWidgetClonedFromItsTemplateDrivesItsOwnParts) {
  RegisterServicesTemplates(engine.Templates());
  auto& canvas = engine.ActiveScene().CreateObject("Canvas");
  canvas.AddComponent<platform::RectTransform>();
  canvas.AddComponent<platform::Canvas>();
  platform::SceneObject& object =
      engine.Instantiate(*engine.Templates().Get(CoinEffectTemplateName), &canvas.Transform());
  auto* coin = object.GetComponent<CoinEffectController>();
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(coin->coinText.Get(), nullptr);
  // A text still belonging to the template would not be in the active scene, and the widget would
  // then write to the wrong object.
  EXPECT_EQ(&coin->coinText->Owner().GetScene(), &engine.ActiveScene());
  EXPECT_EQ(&coin->RectTransform()->Owner(), &object);

  coin->OnInitCoinUpdateEffect({0, 200}, 30, {});
  EXPECT_EQ(coin->coinText->GetText(), "+30");
  // The widget must have switched itself off by the end of these 31 frames, with no call from
  // outside.
  engine.RunFrames(31);
  EXPECT_FALSE(object.ActiveSelf());
}

}  // namespace
}  // namespace quillmoor
