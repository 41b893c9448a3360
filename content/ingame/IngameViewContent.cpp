// The in-game view as an editor would lay it out: on the 1080 × 1920
// reference canvas, the top bar with the level, the coins and the five
// booster buttons, the timer with its stars, the waiting-balloon counter,
// and the panels that open over the board.

#include <string>

#include "content/ingame/IngameScene.h"
#include "content/services/ServicesContent.h"
#include "play/CoinEffectController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/IngameViewController.h"

namespace quillmoor {
namespace {
using platform::Image;
using platform::RectTransform;
using platform::SceneObject;
using platform::Text;
using platform::TextAnchor;

// Alpha below 1 in Card, Shade and Locked lets what lies behind show through; the other colours
// are opaque.
constexpr glm::vec4 Ink{0.13f, 0.15f, 0.22f, 1.0f};
constexpr glm::vec4 Paper{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 Card{1.0f, 1.0f, 1.0f, 0.92f};
constexpr glm::vec4 Accent{0.18f, 0.56f, 0.95f, 1.0f};
constexpr glm::vec4 Gold{0.99f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 Shade{0.05f, 0.07f, 0.12f, 0.55f};
constexpr glm::vec4 Locked{0.25f, 0.27f, 0.33f, 0.85f};

// Adds a fixed-size child. The anchor is passed twice and so serves as the pivot too, which makes
// the position an offset between matching edges or corners: anchor {0.5, 1} with position {0,
// -430} puts the box's top edge 430 below the parent's top edge.
SceneObject& Box(SceneObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  SceneObject& o = parent.GetScene().CreateObject(name, &parent.Transform());
  o.AddComponent<RectTransform>().Place(anchor, anchor, position, size);
  return o;
}

// Adds a child stretched over its parent, so it follows the parent's size and needs no numbers of
// its own.
SceneObject& Fill(SceneObject& parent, const std::string& name) {
  SceneObject& o = parent.GetScene().CreateObject(name, &parent.Transform());
  o.AddComponent<RectTransform>().Stretch();
  return o;
}

// The hit flag decides whether the image takes pointer hits. Decoration passes false so that a tap
// reaches the button or board behind it; buttons and full-screen shades keep the default and catch
// the tap.
Image& Paint(SceneObject& o, glm::vec4 color, bool hit = true) {
  Image& image = o.AddComponent<Image>();
  image.SetColor(color);
  image.RaycastTarget = hit;
  return image;
}

// The text sits on its own child filling the parent, so a parent that already carries an image can
// still be labelled. Raycasts are off, otherwise the text would take taps meant for the button
// beneath it. The returned Text is what callers keep when the wording changes later.
Text& Label(SceneObject& parent, const std::string& name, const std::string& text, int size, glm::vec4 color,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
  SceneObject& o = Fill(parent, name);
  Text& label = o.AddComponent<Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(alignment);
  label.RaycastTarget = false;
  return label;
}

// Relies on Paint's default of taking hits: the button needs a graphic that the pointer can find,
// and the same image becomes its target graphic.
platform::Button& MakeButton(SceneObject& o, glm::vec4 color) {
  Image& image = Paint(o, color);
  platform::Button& button = o.AddComponent<platform::Button>();
  button.TargetGraphic = &image;
  return button;
}

// Builds one booster button and hands its changeable parts to the controller. The position {0, 0}
// is a placeholder, because the row's layout group places the button. The type must be the one
// that belongs to the view field the caller stores the result in.
BoostButtonController& AddBoostButton(SceneObject& row, PowerUpType type, const std::string& name) {
  SceneObject& o = Box(row, name + "Button", {0.5f, 0.5f}, {0, 0}, {170, 200});
  MakeButton(o, Card);
  auto& booster = o.AddComponent<BoostButtonController>();
  booster.powerUpType = type;

  SceneObject& bottom = Box(o, "Bottom", {0.5f, 0.0f}, {0, 40}, {160, 70});
  Label(bottom, "Name", name, 34, Ink);
  booster.bottomPanel = &bottom;
  // The icon is the first letter of the name, so "Wand" shows "W"; it is raised by 30 to leave
  // room for the name below.
  Label(o, "Icon", name.substr(0, 1), 84, Accent).GetTransform().SetLocalPosition({0, 30, 0});

  // The amount badge and the plus badge take the same 64 × 64 spot in the top right corner, so
  // they overlap while both are active. Nothing here chooses between them; the controller gets a
  // reference to both.
  SceneObject& amount = Box(o, "Amount", {1.0f, 1.0f}, {-12, -12}, {64, 64});
  Paint(amount, Accent, false);
  booster.amountText = &Label(amount, "Text", "0", 36, Paper);
  booster.amountTextTrans = &amount;
  SceneObject& plus = Box(o, "Plus", {1.0f, 1.0f}, {-12, -12}, {64, 64});
  Paint(plus, Gold, false);
  Label(plus, "Text", "+", 44, Ink);
  booster.plusButtonTrans = &plus;

  // The locked cover fills the whole button and starts hidden. It takes no hits, so while it is
  // shown a tap still lands on the button's own image, and refusing a locked booster cannot be
  // left to the cover.
  SceneObject& blocked = Fill(o, "Blocked");
  Paint(blocked, Locked, false);
  booster.levelText = &Label(blocked, "Level", "", 40, Paper);
  booster.blockedPanel = &blocked;
  blocked.SetActive(false);
  return booster;
}

StarPanelController& AddStarPanel(SceneObject& root) {
  SceneObject& panel = Box(root, "StarPanel", {0.5f, 1.0f}, {0, -430}, {560, 170});
  Paint(panel, Card, false);
  auto& stars = panel.AddComponent<StarPanelController>();
  SceneObject& time = Box(panel, "Time", {0.5f, 0.0f}, {0, 20}, {400, 70});
  stars.timeText = &Label(time, "Text", "00:00", 52, Ink);
  const float xs[] = {-110.0f, 0.0f, 110.0f};
  // These tables hold the addresses of the controller's fields, in the same left, centre, right
  // order as the offsets and names, so the loop can fill all six fields by index. Keep the four
  // arrays in step.
  platform::Ref<SceneObject>* starRefs[] = {&stars.leftStar, &stars.centerStar, &stars.rightStar};
  platform::Ref<SceneObject>* coverRefs[] = {&stars.leftCover, &stars.centerCover, &stars.rightCover};
  const char* names[] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    // Cover and star share a centre: 12 + 64 / 2 and 19 + 50 / 2 both give 44 below the panel's
    // top. The larger cover therefore leaves a rim of 7 around the star.
    SceneObject& cover = Box(panel, std::string(names[i]) + "Cover", {0.5f, 1.0f}, {xs[i], -12}, {64, 64});
    Paint(cover, Ink, false);
    SceneObject& star = Box(panel, std::string(names[i]) + "Star", {0.5f, 1.0f}, {xs[i], -19}, {50, 50});
    Paint(star, Gold, false);
    *starRefs[i] = &star;
    *coverRefs[i] = &cover;
  }
  return stars;
}

// The canvas group sits on the outer object while the card is a separate child, so the controller
// can fade the whole and move the card independently.
MessagePanelController& AddMessagePanel(SceneObject& root) {
  SceneObject& o = Box(root, "MessagePanel", {0.5f, 0.0f}, {0, 260}, {900, 240});
  auto& message = o.AddComponent<MessagePanelController>();
  message.canvasGroup = &o.AddComponent<platform::CanvasGroup>();
  SceneObject& body = Fill(o, "Panel");
  Paint(body, Card, false);
  message.panelTrans = body.GetComponent<RectTransform>();
  const std::pair<platform::Ref<SceneObject>*, const char*> texts[] = {
      {&message.wandPanel, "Tap near waiting balloons to send them to their holders"},
      {&message.swapPanel, "Tap the board to shuffle the front holders"},
      {&message.hammerPanel, "Tap a frozen block to break the ice"},
      {&message.coolerPanel, "Tap a burning block to cool it down"}};
  for (const auto& [ref, text] : texts) {
    // The four instructions share one rectangle and start hidden; two active at once would print
    // over each other, so the one for the current booster has to be switched on alone.
    SceneObject& line = Box(body, "Instruction", {0.5f, 0.5f}, {-40, 0}, {760, 200});
    Label(line, "Text", text, 40, Ink);
    line.SetActive(false);
    *ref = &line;
  }
  SceneObject& close = Box(body, "Close", {1.0f, 1.0f}, {-50, -50}, {80, 80});
  message.closeButton = &MakeButton(close, Ink);
  Label(close, "Text", "X", 40, Paper);
  o.SetActive(false);
  return message;
}

// The shade covers the screen and takes hits, so while the panel is open taps beside the card stop
// there instead of reaching the view behind.
SlotPanelController& AddSlotPanel(SceneObject& root) {
  SceneObject& o = Fill(root, "SlotPanel");
  Paint(o, Shade);
  auto& slot = o.AddComponent<SlotPanelController>();
  SceneObject& main = Box(o, "Main", {0.5f, 0.5f}, {0, 0}, {820, 520});
  Paint(main, Card, false);
  slot.mainPanelTrans = main.GetComponent<RectTransform>();
  SceneObject& text = Box(main, "Question", {0.5f, 1.0f}, {0, -150}, {740, 200});
  // The 10 is plain text, not read from any setting, so it has to be edited by hand if the amount
  // changes.
  Label(text, "Text", "Strengthen the rope? It holds 10 more balloons.", 44, Ink);
  // Confirm and close stand 150 to either side of the middle; at 280 wide that leaves a gap of 20
  // between them.
  SceneObject& confirm = Box(main, "Confirm", {0.5f, 0.0f}, {150, 100}, {280, 110});
  slot.confirmButton = &MakeButton(confirm, Accent);
  Label(confirm, "Text", "Use", 44, Paper);
  SceneObject& close = Box(main, "Close", {0.5f, 0.0f}, {-150, 100}, {280, 110});
  slot.closeButton = &MakeButton(close, Locked);
  Label(close, "Text", "Not now", 44, Paper);
  o.SetActive(false);
  return slot;
}

// The full-screen shade is itself the button, so a tap anywhere counts. Circle, hand and text take
// no hits for that reason. The button is not stored in a field; it shares the object with the
// controller.
TutorialPanelController& AddTutorialPanel(SceneObject& root) {
  SceneObject& o = Fill(root, "TutorialPanel");
  MakeButton(o, Shade);
  auto& tutorial = o.AddComponent<TutorialPanelController>();
  tutorial.firstInstruction = "Tap a piece to release its balloons";
  tutorial.secondInstruction = "Each balloon flies to a holder of its colour. Tap to play!";
  tutorial.firstPos = {0, -420};
  tutorial.secondPos = {0, 380};
  // Circle and hand start at the same point as firstPos; move all three together.
  SceneObject& circle = Box(o, "Circle", {0.5f, 0.5f}, {0, -420}, {90, 90});
  tutorial.circleImage = &Paint(circle, {1.0f, 1.0f, 1.0f, 0.8f}, false);
  tutorial.circleTrans = circle.GetComponent<RectTransform>();
  SceneObject& hand = Box(o, "Hand", {0.5f, 0.5f}, {0, -420}, {70, 110});
  Paint(hand, Gold, false);
  tutorial.handTrans = hand.GetComponent<RectTransform>();
  SceneObject& text = Box(o, "Instruction", {0.5f, 0.5f}, {0, 0}, {900, 200});
  tutorial.instructionText = &Label(text, "Text", "", 50, Paper);
  o.SetActive(false);
  return tutorial;
}

}  // namespace

// Builds the whole view under one inactive root and returns its controller, with the fields filled
// in along the way. The root and its panels belong to the scene; the view just refers to them.
IngameViewController& AddIngameView(platform::Scene& scene) {
  // An event system already in the scene is reused, so that input is not handled by two of them.
  if (!scene.FindFirst<platform::EventSystem>(true)) scene.CreateObject("EventSystem").AddComponent<platform::EventSystem>();

  SceneObject& root = scene.CreateObject("IngameView");
  root.SetActive(false);  // shown by the controller once the scene runs
  root.AddComponent<RectTransform>();
  root.AddComponent<platform::Canvas>().SortOrder = 10;
  root.AddComponent<platform::CanvasScaler>();
  auto& view = root.AddComponent<IngameViewController>();
  view.viewTransform = root.GetComponent<RectTransform>();
  platform::TemplateLibrary& templates = scene.GetEngine().Templates();
  // The services templates are registered just when the coin template is missing. If the lookup
  // still finds nothing, coinEffectTemplate stays unset.
  if (!templates.IsRegistered(CoinEffectTemplateName)) RegisterServicesTemplates(templates);
  if (SceneObject* coin = templates.Get(CoinEffectTemplateName)) view.coinEffectTemplate = coin->GetComponent<CoinEffectController>();

  // Top bar: level and coins above the booster row.
  SceneObject& top = Box(root, "TopPanel", {0.5f, 1.0f}, {0, -70}, {990, 330});
  top.GetComponent<RectTransform>()->SetPivot({0.5f, 1.0f});
  view.topPanelTrans = top.GetComponent<RectTransform>();
  SceneObject& level = Box(top, "Level", {0.0f, 1.0f}, {20, -10}, {420, 90});
  view.levelText = &Label(level, "Text", "Level:", 52, Ink, TextAnchor::MiddleLeft);
  SceneObject& coins = Box(top, "Coins", {1.0f, 1.0f}, {-20, -10}, {300, 90});
  Paint(coins, Card, false);
  view.coinText = &Label(coins, "Text", "0", 48, Ink);
  view.coinTargetTrans = coins.GetComponent<RectTransform>();
  SceneObject& row = Box(top, "Boosters", {0.5f, 0.0f}, {0, 0}, {990, 210});
  // Five buttons of 170 with four gaps of 22 need 938, which fits the row's 990. A sixth would
  // need 1130.
  auto& layout = row.AddComponent<platform::HorizontalLayoutGroup>();
  layout.Spacing = 22.0f;
  layout.ChildAlignment = TextAnchor::MiddleCenter;
  // The buttons become children of the row in this order, which is the order the layout group sets
  // them out in.
  view.slotButton = &AddBoostButton(row, PowerUpType::Slot, "Slot");
  view.wandButton = &AddBoostButton(row, PowerUpType::Wand, "Wand");
  view.swapButton = &AddBoostButton(row, PowerUpType::Swap, "Swap");
  view.hammerButton = &AddBoostButton(row, PowerUpType::Hammer, "Hammer");
  view.coolerButton = &AddBoostButton(row, PowerUpType::Cooler, "Cooler");

  view.starPanel = &AddStarPanel(root);

  // The panels are stacked by hand from the top edge: the bar ends at 70 + 330 = 400, the star
  // panel runs from 430 to 600, and this counter starts at 620. Changing one height means moving
  // those below it.
  SceneObject& balloons = Box(root, "BalloonPanel", {0.5f, 1.0f}, {0, -620}, {300, 90});
  auto& balloonPanel = balloons.AddComponent<BalloonPanelController>();
  balloonPanel.panelImage = &Paint(balloons, Paper, false);
  balloonPanel.balloonText = &Label(balloons, "Text", "0/0", 48, Ink);
  view.balloonPanel = &balloonPanel;

  view.messagePanel = &AddMessagePanel(root);
  view.slotPanel = &AddSlotPanel(root);
  view.tutorialPanel = &AddTutorialPanel(root);

  // Shown instead of play when the level cannot be loaded.
  SceneObject& unavailable = Fill(root, "UnavailablePanel");
  // Takes hits, so play controls behind the message cannot be tapped while it is shown.
  Paint(unavailable, Shade);
  SceneObject& message = Box(unavailable, "Message", {0.5f, 0.5f}, {0, 120}, {900, 200});
  view.unavailableText = &Label(message, "Text", "", 56, Paper);
  SceneObject& home = Box(unavailable, "Home", {0.5f, 0.5f}, {0, -120}, {360, 130});
  view.homeButton = &MakeButton(home, Accent);
  Label(home, "Text", "Home", 52, Paper);
  unavailable.SetActive(false);
  view.unavailablePanel = &unavailable;
  // Lists the top bar and the balloon counter; the star panel is not among them and is reached
  // through starPanel.
  view.playPanels = {&top, &balloons};

  return view;
}

}  // namespace quillmoor
