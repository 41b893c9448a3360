#pragma once

namespace platform {
class TemplateLibrary;
}  // namespace platform

namespace quillmoor {

/// Registers the twelve particle templates and the effect manager template
/// (part of RegisterServicesTemplates).
void RegisterEffectTemplates(platform::TemplateLibrary& templates);

}  // namespace quillmoor
