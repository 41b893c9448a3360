#pragma once

namespace platform {
class Scene;
}  // namespace platform

namespace quillmoor {

/// The UI part of the showcase: a canvas "Showcase UI" (1080 × 1920 reference,
/// lower half of the screen) holding a label "Label", a button "Button" whose
/// clicks the label counts, a slider "Slider" whose value its label "Value"
/// shows, and a text input "Input" with its placeholder and caret; plus the
/// scene's UI event system "EventSystem" when the scene has none yet.
void BuildShowcaseUi(platform::Scene& scene);

}  // namespace quillmoor
