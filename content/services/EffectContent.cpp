/*
 * Defines the look of each particle effect and registers it as a template, together with a manager
 * template that collects them all. An effect kind's number ties everything together: it picks the
 * name, the look and the slot in the manager's template array. The particle templates are
 * registered before the manager, whose builder looks them up by name. CreateEffectManager is the
 * way in for callers, registering the services templates if needed and returning a live manager.
 */
#include <algorithm>
#include <array>
#include <string>

#include "content/services/EffectContent.h"
#include "content/services/ServicesContent.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/render/effects/ParticleEffect.h"
#include "play/EffectManager.h"

namespace quillmoor {

namespace {

using platform::ParticleSettings;
using platform::ParticleStyle;

// Indexed by the value of EffectKind, so a new kind needs its name at the matching position.
constexpr std::array<const char*, EffectKindCount> KindNames = {
    "RopeSpawn",     "FrozenBreak",  "ObjectDecayed", "DecayCoolOff", "HolderCompleted", "PieceCompleted",
    "PieceSelected", "LockedUnlock", "DecayBreak",    "LockedBreak",  "SlotUpdate",      "RocketExplode"};

// Starts from the style's preset and overrides what differs. The end colour keeps the start's red,
// green and blue with alpha 0, so particles fade out without changing hue.
ParticleSettings Look(ParticleStyle style, glm::vec4 start, int count, float speed, float size) {
  ParticleSettings s = ParticleSettings::Preset(style);
  s.StartColor = start;
  s.EndColor = glm::vec4(glm::vec3(start), 0.0f);
  s.BurstCount = count;
  s.Speed = speed;
  s.StartSize = size;
  // The manager frees an effect 2 s after it started, clearing what is left:
  // keep the longest-lived particle inside that.
  s.Lifetime = std::min(s.Lifetime, 1.4f);
  return s;
}

// Each kind's look. None outlasts the manager's 2 s busy time.
ParticleSettings KindLook(EffectKind kind) {
  switch (kind) {
    case EffectKind::RopeSpawn:
      return Look(ParticleStyle::Burst, {1.0f, 0.95f, 0.8f, 1.0f}, 10, 1.2f, 0.12f);
    case EffectKind::FrozenBreak:
      return Look(ParticleStyle::Burst, {0.7f, 0.9f, 1.0f, 1.0f}, 28, 3.0f, 0.18f);
    case EffectKind::ObjectDecayed:
      return Look(ParticleStyle::Burst, {0.35f, 0.2f, 0.15f, 1.0f}, 30, 2.5f, 0.25f);
    case EffectKind::DecayCoolOff: {
      ParticleSettings s = Look(ParticleStyle::Spray, {0.75f, 0.9f, 1.0f, 0.9f}, 6, 2.0f, 0.2f);
      // Emission time adds to particle lifetime: 0.4 s plus at most 1.4 s ends by 1.8 s, within
      // the manager's 2 s. Looping would keep emitting past that.
      s.Duration = 0.4f;
      s.Loop = false;
      return s;
    }
    case EffectKind::HolderCompleted:
      return Look(ParticleStyle::Confetti, {1.0f, 1.0f, 1.0f, 1.0f}, 40, 4.0f, 0.15f);
    case EffectKind::PieceCompleted:
      return Look(ParticleStyle::Burst, {1.0f, 1.0f, 0.85f, 1.0f}, 24, 2.5f, 0.16f);
    case EffectKind::PieceSelected:
      return Look(ParticleStyle::Burst, {1.0f, 1.0f, 1.0f, 0.8f}, 8, 1.0f, 0.1f);
    case EffectKind::LockedUnlock:
      return Look(ParticleStyle::Burst, {1.0f, 0.85f, 0.3f, 1.0f}, 20, 2.0f, 0.15f);
    case EffectKind::DecayBreak:
      return Look(ParticleStyle::Burst, {1.0f, 0.45f, 0.1f, 1.0f}, 30, 3.0f, 0.2f);
    case EffectKind::LockedBreak:
      return Look(ParticleStyle::Burst, {0.6f, 0.6f, 0.65f, 1.0f}, 36, 3.5f, 0.22f);
    case EffectKind::SlotUpdate: {
      ParticleSettings s = Look(ParticleStyle::Spray, {0.5f, 1.0f, 0.6f, 1.0f}, 8, 2.5f, 0.15f);
      // The same sum gives 0.5 + 1.4 = 1.9 s, so there is little room to lengthen this one.
      s.Duration = 0.5f;
      s.Loop = false;
      return s;
    }
    case EffectKind::RocketExplode:
      return Look(ParticleStyle::Confetti, {1.0f, 0.7f, 0.3f, 1.0f}, 60, 5.0f, 0.2f);
  }
  // Reached just for a value that matches no case above.
  return ParticleSettings::Preset(ParticleStyle::Burst);
}

}  // namespace

// Index 0 gives "Effects/RopeSpawn"; an index outside the kinds gives an empty string instead of
// reading past the table.
std::string EffectTemplateName(int kindIndex) {
  if (kindIndex < 0 || kindIndex >= static_cast<int>(EffectKindCount)) return {};
  return std::string("Effects/") + KindNames[static_cast<size_t>(kindIndex)];
}

void RegisterEffectTemplates(platform::TemplateLibrary& templates) {
  for (size_t i = 0; i < EffectKindCount; ++i) {
    const auto kind = static_cast<EffectKind>(i);
    // The kind is captured by value because the builder is kept after the loop has moved on.
    templates.Register(EffectTemplateName(static_cast<int>(i)), [kind](platform::SceneObject& root) {
      root.AddComponent<platform::ParticleEffect>(KindLook(kind));
    });
  }
  // Holds the library by reference, so the library must still exist when this builder runs. A
  // missing effect leaves its slot untouched.
  templates.Register(EffectManagerTemplateName, [&templates](platform::SceneObject& root) {
    auto& manager = root.AddComponent<EffectManager>();
    for (size_t i = 0; i < EffectKindCount; ++i)
      if (platform::SceneObject* effect = templates.Get(EffectTemplateName(static_cast<int>(i))))
        manager.Templates[i] = effect->GetComponent<platform::ParticleEffect>();
  });
}

EffectManager& CreateEffectManager(platform::Engine& engine) {
  // The manager's name stands for the whole set: if it is registered, the rest is taken to be
  // there too.
  if (!engine.Templates().IsRegistered(EffectManagerTemplateName)) RegisterServicesTemplates(engine.Templates());
  platform::SceneObject& object = engine.Instantiate(*engine.Templates().Get(EffectManagerTemplateName));
  return *object.GetComponent<EffectManager>();
}

}  // namespace quillmoor
