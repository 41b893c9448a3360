/*
 * Checks the life of the services object: cloned from a template, it owns its managers, outlasts a
 * scene load and tolerates no second copy. The fixture registers two scenes and the template, and
 * CreateServices clones that template into the running engine. Tests then read the registered
 * instance, change coins and music, and step frames to see work carry on. The coin total in
 * PlayerDataHandler is static, so the fixture resets it before and after each test.
 */
#include "screens/ServicesManager.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/Toast.h"

namespace quillmoor {
namespace {

// Two empty scenes and a services template wired as the game's: the sound
// manager with its two sources, the wallet and the registry on one root.
class ServicesManagerTest : public ::testing::Test {
 protected:
  ServicesManagerTest() {
    // Clips are cached for the process; an earlier suite may have closed the
    // device they were loaded for, and a cached clip does not reopen it.
    platform::AudioDevice::Open();
    PlayerDataHandler::CurrentTotalCoin = -1;
    engine.Scenes().Register("Home", [](platform::Scene& scene) { scene.CreateObject("HomeThing"); });
    engine.Scenes().Register("Ingame", [](platform::Scene& scene) { scene.CreateObject("IngameThing"); });
    engine.Scenes().Load("Home");
    engine.Templates().Register("Services", [](platform::SceneObject& root) {
      // The sources are a child of the root, so cloning the root brings them along and the sound
      // manager's references can lead to the clone's own copies.
      auto& sources = root.GetScene().CreateObject("Sources", &root.Transform());
      auto& sound = root.AddComponent<SoundManager>();
      sound.soundSource.Reset(&sources.AddComponent<platform::SoundSource>());
      sound.musicSource.Reset(&sources.AddComponent<platform::MusicSource>());
      sound.collectCoin = platform::AudioClip::Load("collectCoin");
      auto& coins = root.AddComponent<CoinManager>();
      auto& services = root.AddComponent<ServicesManager>();
      services.soundManager.Reset(&sound);
      services.coinManager.Reset(&coins);
    });
  }
  ~ServicesManagerTest() override { PlayerDataHandler::CurrentTotalCoin = -1; }
  // Closed once after the last test of the suite, while the constructor opens the device for each
  // test.
  static void TearDownTestSuite() { platform::AudioDevice::Close(); }

  ServicesManager& CreateServices() {
    return *engine.Instantiate(*engine.Templates().Get("Services")).GetComponent<ServicesManager>();
  }

  // Declared before the engine and therefore destroyed after it, so objects torn down with the
  // engine still find the memory store.
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  platform::Engine engine;
};

TEST_F(ServicesManagerTest, TheManagersOfTheCloneAreTheClonesOwn) {
  ServicesManager& services = CreateServices();
  EXPECT_EQ(ServicesManager::Instance(), &services);
  ASSERT_NE(services.SoundManager(), nullptr);
  ASSERT_NE(services.CoinManager(), nullptr);
  // The template's references point at its own components. Comparing owners shows that cloning
  // redirected them to the clone.
  EXPECT_EQ(&services.SoundManager()->Owner(), &services.Owner());
  EXPECT_EQ(&services.CoinManager()->Owner(), &services.Owner());
  EXPECT_EQ(&services.SoundManager()->musicSource->Owner().GetScene(), &services.Owner().GetScene());
}

TEST_F(ServicesManagerTest, TheServicesSurviveASceneLoadAndTheirWorkGoesOn) {
  ServicesManager& services = CreateServices();
  CoinManager* wallet = services.CoinManager();
  SoundManager* sound = services.SoundManager();
  PlayerDataHandler::UpdateTotalCoin(250);
  PlayerDataHandler::UpdateMusicValue(0.8f);
  engine.RunFrames(2);

  sound->PlayMusic(sound->CollectCoin(), 0.5f);
  wallet->RemoveTotalCoins(100, 0.2f);
  engine.RunFrames(15);  // the count has begun
  // The count runs from 250 down to 150. A value strictly between proves that it is under way when
  // the scene changes, without which the test would show nothing about survival.
  const int32_t midway = wallet->TotalCoins();
  EXPECT_LT(midway, 250);
  EXPECT_GT(midway, 150);

  ASSERT_TRUE(engine.Scenes().Load("Ingame"));
  // The scene is checked after a frame has run, not straight after the load call.
  engine.RunFrames(1);
  ASSERT_EQ(engine.ActiveScene().Name(), "Ingame");
  EXPECT_EQ(engine.ActiveScene().Find("HomeThing"), nullptr);
  ASSERT_EQ(ServicesManager::Instance(), &services);
  EXPECT_FALSE(services.Owner().IsDestroyed());
  EXPECT_EQ(services.CoinManager(), wallet);
  EXPECT_EQ(services.SoundManager(), sound);

  engine.RunFrames(30);
  EXPECT_EQ(wallet->TotalCoins(), 150) << "the count finished in the new scene";
  EXPECT_TRUE(sound->musicSource->IsPlaying()) << "music plays on until it is stopped";
  // The expected volume is the saved music value of 0.8, not the 0.5 passed to PlayMusic.
  EXPECT_NEAR(sound->musicSource->Volume(), 0.8f, 1e-5f);
}

TEST_F(ServicesManagerTest, ASecondServicesObjectRemovesItself) {
  ServicesManager& first = CreateServices();
  platform::LogCapture log;
  platform::SceneObject& second = engine.Instantiate(*engine.Templates().Get("Services"));
  // The second object must be marked destroyed by the time Instantiate returns, before a frame
  // runs.
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_EQ(ServicesManager::Instance(), &first);
  EXPECT_EQ(log.Count("ServicesManager"), 1);
  // The wallet that stayed is still the one new documents take coins from.
  first.CoinManager()->initialCoins = 777;
  // The frame gives the removed copy time to finish going away. Reading 777 afterwards shows that
  // its removal did not unhook the first wallet.
  engine.RunFrames(1);
  EXPECT_EQ(PlayerDataHandler::CreateInitialData().TotalCoins, 777);

  engine.DestroyImmediate(first.Owner());
  // Destroying the registered object has to clear the instance, or later callers would reach a
  // dead one.
  EXPECT_EQ(ServicesManager::Instance(), nullptr);
}

}  // namespace
}  // namespace quillmoor
