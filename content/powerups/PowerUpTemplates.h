#pragma once

namespace platform {
class TemplateLibrary;
}

namespace quillmoor {

class PoolManager;

/// Names of the tool templates on the template shelf.
namespace PowerUpTemplateNames {
inline constexpr const char* Wand = "PowerUps/Wand";
inline constexpr const char* Hammer = "PowerUps/Hammer";
inline constexpr const char* Cooler = "PowerUps/Cooler";
inline constexpr const char* Key = "PowerUps/Key";
}  // namespace PowerUpTemplateNames

/// Registers the four tool templates (idempotent). Each tool stands at its
/// object's origin, which the action puts on the tapped balloon or block:
/// the wand circles above it, the hammer stands beside it and strikes onto
/// it, the cooler stands beside it and sprays it, the key rises out of it.
void RegisterPowerUpTemplates(platform::TemplateLibrary& templates);

/// Gives the pools their tool templates, registering them when needed.
void AssignPowerUpTemplates(PoolManager& pools, platform::TemplateLibrary& templates);

}  // namespace quillmoor
