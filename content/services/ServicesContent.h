#pragma once
#include <string>

namespace platform {
class Engine;
class SceneObject;
class TemplateLibrary;
}  // namespace platform

namespace quillmoor {

class EffectManager;
class ServicesManager;

/// Template names registered by RegisterServicesTemplates.
inline constexpr const char* ServicesTemplateName = "Services";
inline constexpr const char* EffectManagerTemplateName = "EffectManager";
inline constexpr const char* CoinEffectTemplateName = "CoinEffect";
/// The starting balance of a brand-new player.
inline constexpr int InitialCoinsSetting = 500;

/// "Effects/<Kind>": the particle template of one effect kind (RopeSpawn,
/// FrozenBreak, ... as EffectKind names them).
std::string EffectTemplateName(int kindIndex);

/// Registers the templates: the services object (sound manager with its two
/// sources and sixteen clips, coin wallet, services registry), the effect
/// manager with its twelve particle templates, and the coin effect widget.
void RegisterServicesTemplates(platform::TemplateLibrary& templates);

/// The services object: the live one, or a new one cloned from its template
/// (registered first when needed), which keeps itself across scene loads.
ServicesManager& EnsureServices(platform::Engine& engine);

/// What the home screen does as a player arrives: with no player document
/// stored yet, the first one is written (the wallet's starting coins and one
/// of each booster; the services are made first, since the wallet decides the
/// coins). A stored document, even one that cannot be read, is left alone.
/// True when the document was written.
bool WriteFirstPlayerDocument(platform::Engine& engine);

/// A new effect manager in the active scene, cloned from its template.
EffectManager& CreateEffectManager(platform::Engine& engine);

}  // namespace quillmoor
