/*
 * Assembles the showcase's canvas in code: a click-counting button, a slider with a numeric
 * readout and a text input. The helpers Box and Label create the placed and stretched children,
 * and BuildShowcaseUi attaches the controls and points them at their parts. Events then flow from
 * the button and the slider through connected lambdas into text labels. Those lambdas hold
 * references to the labels that they test before use, since a label may be gone when an event
 * arrives.
 */
#include "content/showcase/ShowcaseUi.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace quillmoor {
namespace {
using namespace platform;

// Ink colours the typed text and the caret. Paper serves both as the light text colour and as the
// fill of the slider handle and the input box.
constexpr glm::vec4 Ink{0.12f, 0.14f, 0.2f, 1.0f};
constexpr glm::vec4 Paper{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Accent{0.16f, 0.55f, 0.95f, 1.0f};
constexpr glm::vec4 Track{0.8f, 0.84f, 0.9f, 1.0f};

// Anchor and pivot are both the parent's middle, so position is the offset between the two
// centres. The input at y -760 with height 120 spans -820 to -700, inside the lower half of a
// 1920-high canvas, which ends at -960.
SceneObject& Box(Scene& scene, const char* name, SceneObject& parent, glm::vec2 position, glm::vec2 size) {
  SceneObject& o = scene.CreateObject(name, &parent.Transform());
  o.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  return o;
}

// The label fills its parent, so the parent's box decides its place and the alignment decides
// where the text sits inside it. Raycasts are off so that a press on a button's caption lands on
// the button's own image.
Text& Label(Scene& scene, const char* name, SceneObject& parent, const std::string& text, int size, glm::vec4 color,
            TextAnchor alignment) {
  SceneObject& o = scene.CreateObject(name, &parent.Transform());
  o.AddComponent<RectTransform>().Stretch();
  Text& label = o.AddComponent<Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(alignment);
  label.RaycastTarget = false;
  return label;
}

// Formats with two digits after the point, so 0.5 becomes "0.50". snprintf cuts off a text longer
// than the buffer instead of writing past it.
std::string TwoDecimals(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
  return buffer;
}
}  // namespace

void BuildShowcaseUi(Scene& scene) {
  // An event system already in the scene is reused, so building the UI does not add a second one.
  if (!scene.FindFirst<EventSystem>(true)) scene.CreateObject("EventSystem").AddComponent<EventSystem>();

  SceneObject& root = scene.CreateObject("Showcase UI");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().SortOrder = 0;
  root.AddComponent<CanvasScaler>();

  // A label that counts the button's clicks.
  SceneObject& labelBox = Box(scene, "Label", root, {0, -250}, {900, 90});
  Text& label = Label(scene, "Text", labelBox, "Press the button", 56, Paper, TextAnchor::MiddleCenter);

  SceneObject& buttonObject = Box(scene, "Button", root, {0, -420}, {480, 140});
  Image& buttonImage = buttonObject.AddComponent<Image>();
  buttonImage.SetColor(Accent);
  Button& button = buttonObject.AddComponent<Button>();
  button.TargetGraphic = &buttonImage;
  Label(scene, "Text", buttonObject, "Button", 54, Paper, TextAnchor::MiddleCenter);
  // The count lives on the heap because it must outlast this function, and copies of the handler
  // share the same number.
  auto clicks = std::make_shared<int>(0);
  button.OnClick.Connect([label = Ref<Text>(label), clicks] {
    ++*clicks;
    // The count is raised first, so the first press reads "Clicked once" and the second "Clicked 2
    // times".
    if (label) label->SetText(*clicks == 1 ? "Clicked once" : "Clicked " + std::to_string(*clicks) + " times");
  });

  // A slider with its value shown beside it.
  SceneObject& sliderObject = Box(scene, "Slider", root, {-90, -590}, {640, 44});
  Image& trackImage = sliderObject.AddComponent<Image>();
  trackImage.SetColor(Track);
  Slider& slider = sliderObject.AddComponent<Slider>();
  slider.TargetGraphic = &trackImage;
  SceneObject& fill = scene.CreateObject("Fill", &sliderObject.Transform());
  slider.FillRect = &fill.AddComponent<RectTransform>();
  fill.AddComponent<Image>().SetColor(Accent);
  // Fill and handle ignore raycasts, leaving the track image to receive the pointer for the whole
  // slider.
  fill.GetComponent<Image>()->RaycastTarget = false;
  SceneObject& handle = scene.CreateObject("Handle", &sliderObject.Transform());
  slider.HandleRect = &handle.AddComponent<RectTransform>();
  slider.HandleRect->SetSizeDelta({44, 36});
  handle.AddComponent<Image>().SetColor(Paper);
  handle.GetComponent<Image>()->RaycastTarget = false;
  // The slider is centred at -90 and 640 wide, so it ends at 230. This box, centred at 350 and 200
  // wide, starts at 250, which leaves a gap of 20.
  SceneObject& valueBox = Box(scene, "Value", root, {350, -590}, {200, 70});
  Text& valueLabel = Label(scene, "Text", valueBox, "", 48, Paper, TextAnchor::MiddleLeft);
  slider.OnValueChanged.Connect([valueLabel = Ref<Text>(valueLabel)](float v) {
    if (valueLabel) valueLabel->SetText(TwoDecimals(v));
  });
  // Set after the handler is connected, so the change can reach the readout, which was created
  // empty.
  slider.SetValue(0.5f);

  // A text input with a placeholder and a caret.
  SceneObject& inputObject = Box(scene, "Input", root, {0, -760}, {800, 120});
  Image& inputImage = inputObject.AddComponent<Image>();
  inputImage.SetColor(Paper);
  InputField& input = inputObject.AddComponent<InputField>();
  input.TargetGraphic = &inputImage;
  input.CharacterLimit = 40;
  SceneObject& placeholderObject = scene.CreateObject("Placeholder", &inputObject.Transform());
  // The placeholder and the typed text use the same margins, font size and alignment, so the first
  // typed letter appears where the hint began.
  placeholderObject.AddComponent<RectTransform>().Stretch({24, 12, 24, 12});
  Text& placeholder = placeholderObject.AddComponent<Text>();
  placeholder.SetText("Type here");
  placeholder.SetFontSize(50);
  placeholder.SetColor({0.55f, 0.58f, 0.65f, 1.0f});
  placeholder.SetAlignment(TextAnchor::MiddleLeft);
  placeholder.RaycastTarget = false;
  input.Placeholder = &placeholder;
  SceneObject& textObject = scene.CreateObject("Text", &inputObject.Transform());
  textObject.AddComponent<RectTransform>().Stretch({24, 12, 24, 12});
  Text& typed = textObject.AddComponent<Text>();
  typed.SetFontSize(50);
  typed.SetColor(Ink);
  typed.SetAlignment(TextAnchor::MiddleLeft);
  // Long input runs on along one line instead of wrapping inside the box.
  typed.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  typed.RaycastTarget = false;
  input.TextComponent = &typed;
  // Selection and caret are children of the text object, so they are placed in the same space as
  // the text they mark.
  SceneObject& selection = scene.CreateObject("Selection", &textObject.Transform());
  input.Selection = &selection.AddComponent<RectTransform>();
  selection.AddComponent<Image>().SetColor({0.65f, 0.8f, 1.0f, 0.6f});
  selection.GetComponent<Image>()->RaycastTarget = false;
  // Both markers start inactive, as the field has neither a selection nor an edit in progress yet.
  selection.SetActive(false);
  SceneObject& caret = scene.CreateObject("Caret", &textObject.Transform());
  input.Caret = &caret.AddComponent<RectTransform>();
  caret.AddComponent<Image>().SetColor(Ink);
  caret.GetComponent<Image>()->RaycastTarget = false;
  caret.SetActive(false);
}

}  // namespace quillmoor
