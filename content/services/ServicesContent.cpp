/*
 * Builds the templates for the services object and the coin widget, and creates the live services
 * on demand. The two builder functions each assemble one object tree and wire its components to
 * each other by reference. RegisterServicesTemplates puts both builders in the template library
 * under their names, after the effect templates. EnsureServices instantiates the services template
 * when no instance is live, and WriteFirstPlayerDocument goes through it before it touches the
 * stored player data.
 */
#include "content/services/ServicesContent.h"

#include "content/services/EffectContent.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/CoinEffectController.h"
#include "play/CoinManager.h"
#include "play/SoundManager.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/ServicesManager.h"

// The UI side (the coin widget) lives apart from the particle templates in
// EffectContent.cpp: the UI's and the renderer's sprite types share a name.

namespace quillmoor {

namespace {

// The managers sit on the root and the two audio sources on child objects, so cloning the root
// brings the whole set along.
void BuildServices(platform::SceneObject& root) {
  platform::Scene& scene = root.GetScene();
  auto& soundObject = scene.CreateObject("Sound", &root.Transform());
  auto& sound = soundObject.AddComponent<platform::SoundSource>();
  auto& musicObject = scene.CreateObject("Music", &root.Transform());
  auto& music = musicObject.AddComponent<platform::MusicSource>();
  auto& soundManager = root.AddComponent<SoundManager>();
  // Both sources are assigned before LoadClips runs, so the sound manager is fully wired by then.
  soundManager.soundSource.Reset(&sound);
  soundManager.musicSource.Reset(&music);
  soundManager.LoadClips();
  auto& coinManager = root.AddComponent<CoinManager>();
  coinManager.initialCoins = InitialCoinsSetting;
  auto& services = root.AddComponent<ServicesManager>();
  services.soundManager.Reset(&soundManager);
  services.coinManager.Reset(&coinManager);
}

void BuildCoinEffect(platform::SceneObject& root) {
  platform::Scene& scene = root.GetScene();
  auto& rect = root.AddComponent<platform::RectTransform>();
  rect.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, 90});
  auto& group = root.AddComponent<platform::CanvasGroup>();
  // The widget is display only: the group takes no input and does not block raycasts, so a tap on
  // it can reach the controls beneath.
  group.Interactable = false;
  group.BlocksRaycasts = false;

  auto& label = scene.CreateObject("UpdateCoinPanel", &root.Transform());
  label.AddComponent<platform::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 90});
  auto& text = label.AddComponent<platform::Text>();
  text.SetFontSize(64);
  text.SetAlignment(platform::TextAnchor::MiddleCenter);
  text.SetColor({1.0f, 0.86f, 0.3f, 1.0f});
  text.RaycastTarget = false;

  auto& icon = scene.CreateObject("RewardCoinPanel", &root.Transform());
  icon.AddComponent<platform::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72});
  auto& image = icon.AddComponent<platform::Image>();
  image.SetColor({1.0f, 0.8f, 0.2f, 1.0f});
  image.RaycastTarget = false;

  auto& effect = root.AddComponent<CoinEffectController>();
  effect.rectTransform.Reset(&rect);
  effect.canvasGroup.Reset(&group);
  effect.coinText.Reset(&text);
  // The two panels are handed over as whole objects rather than components, so the controller can
  // switch between the number and the icon.
  effect.updateCoinPanel.Reset(&label);
  effect.rewardCoinPanel.Reset(&icon);
}

}  // namespace

void RegisterServicesTemplates(platform::TemplateLibrary& templates) {
  RegisterEffectTemplates(templates);
  templates.Register(ServicesTemplateName, BuildServices);
  templates.Register(CoinEffectTemplateName, BuildCoinEffect);
}

ServicesManager& EnsureServices(platform::Engine& engine) {
  if (ServicesManager* live = ServicesManager::Instance()) return *live;
  // The services name stands for the whole set, because RegisterServicesTemplates adds it together
  // with the others. After this line the lookup below has a template to dereference.
  if (!engine.Templates().IsRegistered(ServicesTemplateName)) RegisterServicesTemplates(engine.Templates());
  platform::SceneObject& object = engine.Instantiate(*engine.Templates().Get(ServicesTemplateName));
  return *object.GetComponent<ServicesManager>();
}

// False has two meanings here: a document was already stored, or the save itself did not succeed.
bool WriteFirstPlayerDocument(platform::Engine& engine) {
  EnsureServices(engine);
  if (PlayerDataHandler::HasDocument()) return false;
  return PlayerDataHandler::TrySaveData(PlayerDataHandler::CreateInitialData(), true);
}

}  // namespace quillmoor
