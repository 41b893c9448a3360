/*
 * Drives the toast overlay through its static calls and a hand-stepped clock, then reads the
 * visible cards and the waiting queue back by message id. A message shows at once, merges into an
 * earlier one with the same key, waits in a priority queue, or is refused with id 0. Tests step in
 * frames of 1/60 s where order matters and in single long steps where an exact moment matters.
 * Loops that show cards for several cases call HideAll after each one, because the overlay keeps
 * its cards and queue between calls.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "ToastTestSupport.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "screens/ToastBackground.h"
#include "screens/ToastRequest.h"

namespace {
using namespace quillmoor;
using toasttest::ToastTest;
constexpr double Frame = 1.0 / 60.0;
// Absorbs the rounding that builds up when many frame times are added.
constexpr double Eps = 1e-6;

// Options with a merge key and defaults for everything else, so two messages made with the same
// key are candidates for merging.
ToastOptions Keyed(std::string key) {
  ToastOptions o;
  o.MergeKey = std::move(key);
  return o;
}

TEST_F(ToastTest, BlankTextGivesZeroAndCreatesNoOverlay) {
  // The last text holds Unicode spaces (no-break, ideographic and em space), so blankness has to
  // be judged by character and not by ASCII byte.
  for (const char* text : {"", "   ", " \t\r\n ", "\u00a0\u3000\u2003"}) {
    EXPECT_EQ(Toast::Show(text), 0u) << "'" << text << "'";
    EXPECT_EQ(Toast::ShowImmediate(text), 0u) << "'" << text << "'";
  }
  // The cast gives the null a type, which selects the C-string form of the call.
  EXPECT_EQ(Toast::Show(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(Toast::ShowImmediate(static_cast<const char*>(nullptr)), 0u);
  // Calls that need an overlay are harmless without one.
  Toast::Hide(1);
  Toast::ClearByKey("coin");
  Toast::HideAll();
  EXPECT_EQ(Toast::Instance(), nullptr);
  // Both scenes are searched, since an overlay created in either one would break the rule that a
  // refused message builds nothing.
  EXPECT_EQ(engine.Scenes().Persistent().Find("Toast Overlay"), nullptr);
  EXPECT_EQ(engine.ActiveScene().Find("Toast Overlay"), nullptr);
}

TEST_F(ToastTest, FirstMessageBuildsTheOverlayAboveEveryCanvasAndIdsCountUp) {
  // An amount with a null prefix still has text, its number, so unlike a null text it counts as a
  // message and builds the overlay.
  const uint64_t first = Toast::ShowAmount(static_cast<const char*>(nullptr), 5);
  ASSERT_NE(first, 0u);
  platform::SceneObject* object = engine.Scenes().Persistent().Find("Toast Overlay");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(engine.ActiveScene().Find("Toast Overlay"), nullptr);
  EXPECT_EQ(object->GetComponent<Toast>(), Toast::Instance());
  const auto* canvas = object->GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  // The largest signed 16-bit value, so no canvas whose order fits that range can sort above the
  // overlay.
  EXPECT_EQ(canvas->SortOrder, 32767);
  const auto* scaler = object->GetComponent<platform::CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->ReferenceResolution, glm::vec2(1080.0f, 1920.0f));
  // A match of 1 scales by height alone. On the fixture's 1920-high screen the factor is 1920 /
  // 1920 = 1, so UI units and pixels agree throughout these tests.
  EXPECT_EQ(scaler->MatchWidthOrHeight, 1.0f);
  EXPECT_NE(engine.Scenes().Persistent().Find("Toast Overlay/Safe Area/Toast/Text"), nullptr);

  const Toast::Card* card = CardOf(first);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(LabelOf(*card), "5");  // a null prefix is empty
  // No frame has run since the first message, so this one may still be waiting; ids are handed out
  // on the call and not when a card appears.
  EXPECT_EQ(Toast::Show("next"), first + 1);
}

TEST_F(ToastTest, AmountsAddUpExactlyBeyondSixtyFourBits) {
  // Three times 2^63 - 1 is 27670116110564327421, which is above even the unsigned 64-bit limit of
  // 18446744073709551615. A sum kept in either 64-bit type would wrap.
  const int64_t max = std::numeric_limits<int64_t>::max();
  const uint64_t id = Toast::ShowAmount("coin +", max, Keyed("coin"));
  // Getting the same id back is the sign of a merge: the amount went into the existing message and
  // no second card or queue entry was made.
  EXPECT_EQ(Toast::ShowAmount("coin +", max, Keyed("coin")), id);
  EXPECT_EQ(Toast::ShowAmount("coin +", max, Keyed("coin")), id);
  engine.RunFrames(1);
  ASSERT_NE(CardOf(id), nullptr);
  EXPECT_EQ(CardOf(id)->Request->Content(), "coin +27670116110564327421");

  EXPECT_EQ(FormatToastAmount(0), "0");
  EXPECT_EQ(FormatToastAmount(-42), "-42");
  // The conversion to ToastAmount comes before the doubling; multiplying the int64_t minimum first
  // would overflow. The result is -2^64.
  EXPECT_EQ(FormatToastAmount(ToastAmount(std::numeric_limits<int64_t>::min()) * 2), "-18446744073709551616");
}

TEST_F(ToastTest, QuickMessagesAppearOnePerFrameAtLeastTheIntervalApartAndNeverMoreThanThree) {
  std::vector<uint64_t> ids;
  // All four are sent at the same moment, with no frame between them, so whatever spreads them out
  // comes from the overlay.
  for (int i = 0; i < 4; ++i) ids.push_back(Toast::Show("message " + std::to_string(i)));
  EXPECT_NE(CardOf(ids[0]), nullptr) << "the first shows at once";
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(IsWaiting(ids[static_cast<size_t>(i)])) << i;

  // Holds the time each id was first seen on screen. The first message is entered by hand because
  // it appears before the loop's first frame.
  std::map<uint64_t, double> shownAt{{ids[0], Now()}};
  int most = 1;
  // The cap of 240 frames is 4 s, well past the fourth card's expected 1.72 s, and ends the loop
  // if a card fails to appear.
  for (int frame = 0; frame < 240 && shownAt.size() < ids.size(); ++frame) {
    engine.Frame(Frame);
    int appeared = 0;
    for (uint64_t id : ids)
      if (CardOf(id) && !shownAt.contains(id)) {
        shownAt[id] = Now();
        ++appeared;
      }
    // Two cards due together must still come in separate frames.
    EXPECT_LE(appeared, 1) << "frame " << frame;
    most = std::max(most, Visible());
  }
  ASSERT_EQ(shownAt.size(), ids.size());
  EXPECT_EQ(most, 3);
  for (size_t i = 1; i < ids.size(); ++i) {
    const double gap = shownAt[ids[i]] - shownAt[ids[i - 1]];
    EXPECT_GE(gap, 0.2 - Eps) << i;
  }
  // The interval can end between two frames, so the card may be late by less than one frame, but
  // not by more.
  EXPECT_LT(shownAt[ids[1]] - shownAt[ids[0]], 0.2 + Frame) << "shown on the first frame allowed";
  // The fourth waits for a place: the first card goes at 1.72 s.
  EXPECT_GE(shownAt[ids[3]], shownAt[ids[0]] + 1.72 - Eps);
}

TEST_F(ToastTest, DefaultCardFadesInByPointTwelveFadesFromOneFortySevenAndGoesAtOneSeventyTwo) {
  const double t0 = Now();
  const uint64_t id = Toast::Show("Purchase complete");
  // A time after the message was sent, with the state expected there.
  struct Moment {
    double At;
    bool Shown;
    float Alpha;
  };
  // The fade-out lasts 1.72 - 1.47 = 0.25 s, so at 1.595 s the alpha is 0.125 / 0.25 = 0.5 and at
  // 1.71 s it is 0.01 / 0.25 = 0.04. The fade-in lasts 0.12 s, which puts 0.5 at 0.06 s.
  const Moment moments[] = {
      {0.06, true, 0.5f},  {0.12, true, 1.0f}, {1.0, true, 1.0f},     {1.47, true, 1.0f},
      {1.595, true, 0.5f}, {1.71, true, 0.04f}, {1.72, false, 0.0f},
  };
  for (const Moment& m : moments) {
    // One frame of whatever length is needed lands exactly on the moment, so the expected alpha
    // needs no allowance for frame steps.
    StepTo(t0 + m.At);
    const Toast::Card* card = CardOf(id);
    ASSERT_EQ(card != nullptr, m.Shown) << "at " << m.At;
    if (card) {
      EXPECT_NEAR(card->Alpha(), m.Alpha, 1e-4) << "at " << m.At;
    }
  }
  EXPECT_EQ(Visible(), 0);
}

TEST_F(ToastTest, AmountsWithOneKeyMergeInsideTheWindowOnly) {
  // The gap between the two amounts, the merge window (unset means the default) and the labels
  // expected on screen, oldest first.
  struct Case {
    double Gap;
    std::optional<float> Window;
    std::vector<std::string> Cards;
  };
  // The default window merges at 0.3 s and no longer does at 0.6 s. A window of zero or less turns
  // merging off, even for two messages sent at the same moment.
  const Case cases[] = {
      {0.3, std::nullopt, {"coin +8"}},
      {0.6, std::nullopt, {"coin +5", "coin +3"}},
      {0.0, 0.0f, {"coin +5", "coin +3"}},
      {0.0, -1.0f, {"coin +5", "coin +3"}},
  };
  for (const Case& c : cases) {
    ToastOptions options = Keyed("coin");
    options.MergeWindowSeconds = c.Window;
    const double t0 = Now();
    Toast::ShowAmount("coin +", 5, options);
    StepTo(t0 + c.Gap);
    Toast::ShowAmount("coin +", 3, options);
    // The extra 0.3 s outlasts the 0.2 s interval between cards, so an unmerged second message has
    // left the queue by now, while the first card is still up.
    StepTo(t0 + c.Gap + 0.3);
    std::vector<std::string> shown;
    for (int i = 0; i < Visible(); ++i) shown.push_back(LabelOf(Overlay().VisibleCard(i)));
    EXPECT_EQ(shown, c.Cards) << "gap " << c.Gap;
    EXPECT_EQ(Waiting(), 0);
    // Besides removing the cards this lets the next case's first message show at once, without
    // waiting for the interval.
    Toast::HideAll();
  }
}

TEST_F(ToastTest, TextMergesShowTheNewestTextAndNeverJoinAnAmount) {
  const uint64_t saving = Toast::Show("Saving", Keyed("save"));
  // A text merge replaces the content, where an amount merge adds to it.
  EXPECT_EQ(Toast::Show("Saved", Keyed("save")), saving);
  // Same key, but an amount message never folds into a text one (nor back).
  const uint64_t amount = Toast::ShowAmount("", 1, Keyed("save"));
  EXPECT_NE(amount, saving);
  // This merge happens while the message is still waiting, so a request can change before it has
  // ever had a card.
  EXPECT_EQ(Toast::ShowAmount("", 2, Keyed("save")), amount);
  // The prefix takes part in the match as well as the key; adding 2 gems to a plain count would
  // make a meaningless sum.
  EXPECT_NE(Toast::ShowAmount("gem +", 2, Keyed("save")), amount) << "another prefix";
  // No key, no merging.
  EXPECT_NE(Toast::Show("Saved"), saving);
  engine.RunFrames(1);
  ASSERT_NE(CardOf(saving), nullptr);
  EXPECT_EQ(LabelOf(*CardOf(saving)), "Saved");
  EXPECT_TRUE(IsWaiting(amount));
  // The amount was the first message to queue, so it is at index 0, and its content is the sum 1 +
  // 2.
  EXPECT_EQ(Overlay().WaitingRequest(0).Content(), "3");
}

TEST_F(ToastTest, MergeIntoAFadingCardMakesItOpaqueAndRestartsItsHold) {
  ToastOptions options = Keyed("coin");
  // Wide enough for a merge 1.6 s after the first message, which the default window would refuse.
  options.MergeWindowSeconds = 5.0f;
  const double t0 = Now();
  const uint64_t id = Toast::ShowAmount("coin +", 5, options);
  StepTo(t0 + 1.6);
  ASSERT_NE(CardOf(id), nullptr);
  // Fading began at 1.47 s, so at 1.6 s the alpha is about (1.72 - 1.6) / 0.25 = 0.48.
  ASSERT_LT(CardOf(id)->Alpha(), 0.9f) << "fading out";

  EXPECT_EQ(Toast::ShowAmount("coin +", 1, options), id);
  EXPECT_FLOAT_EQ(CardOf(id)->Alpha(), 1.0f);
  // The merge skips the fade-in and starts a new hold of 1.47 - 0.12 = 1.35 s. At 1.34 s after it
  // the card is therefore still opaque, just before the fade.
  StepTo(t0 + 1.6 + 1.34);
  ASSERT_NE(CardOf(id), nullptr) << "held again from the merge";
  EXPECT_FLOAT_EQ(CardOf(id)->Alpha(), 1.0f);
  EXPECT_EQ(LabelOf(*CardOf(id)), "coin +6");
  // 1.35 s of hold and 0.25 s of fade end exactly 1.6 s after the merge.
  StepTo(t0 + 1.6 + 1.6);
  EXPECT_EQ(CardOf(id), nullptr);
}

TEST_F(ToastTest, FullQueueRejectsEqualPriorityAndDropsItsLastForAHigherOne) {
  Toast::Show("on screen");
  std::vector<uint64_t> queued;
  // No frame runs in this test, so nothing leaves the queue by being shown, and the counts below
  // depend on the calls alone.
  for (int i = 0; i < Toast::MaxQueued; ++i) queued.push_back(Toast::Show("queued " + std::to_string(i)));
  ASSERT_EQ(Waiting(), 24);
  // Among equal priorities the earlier message keeps its place, and the refused one gets id 0.
  EXPECT_EQ(Toast::Show("one too many"), 0u);

  ToastOptions urgent;
  urgent.Priority = 1;
  const uint64_t head = Toast::Show("urgent", urgent);
  ASSERT_NE(head, 0u);
  // Still full: one request was dropped for the one that came in, and the newcomer went to the
  // front.
  EXPECT_EQ(Waiting(), 24);
  EXPECT_EQ(Overlay().WaitingRequest(0).Id, head);
  EXPECT_FALSE(IsWaiting(queued.back())) << "the last, lowest request was dropped";
  EXPECT_TRUE(IsWaiting(queued.front()));

  ToastOptions busy;
  busy.QueuePolicy = ToastQueuePolicy::DropIfBusy;
  // The high priority would win a place in the full queue, so the refusal must come from the
  // policy. It must also leave the queue as it was.
  busy.Priority = 9;
  EXPECT_EQ(Toast::Show("not now", busy), 0u) << "cannot show at once, may not wait";
  EXPECT_EQ(Waiting(), 24);
}

TEST_F(ToastTest, QueueKeepsArrivalOrderWithinAPriorityAndHigherFirst) {
  Toast::Show("on screen");
  const uint64_t a = Toast::Show("a");
  const uint64_t b = Toast::Show("b");
  const uint64_t c = Toast::Show("c");
  ToastOptions high;
  high.Priority = 5;
  const uint64_t d = Toast::Show("d", high);
  std::vector<uint64_t> order;
  // Index 0 is the next request to be shown.
  for (int i = 0; i < Waiting(); ++i) order.push_back(Overlay().WaitingRequest(i).Id);
  EXPECT_EQ(order, (std::vector<uint64_t>{d, a, b, c}));

  std::vector<uint64_t> shown;
  // A card may leave before the last one arrives, so ids are noted when first seen instead of
  // being read together at the end. This relies on at most one card appearing per frame; two in
  // one frame would be noted in the order of the inner list.
  for (int frame = 0; frame < 400 && shown.size() < 4; ++frame) {
    engine.Frame(Frame);
    for (uint64_t id : {a, b, c, d})
      if (CardOf(id) && std::find(shown.begin(), shown.end(), id) == shown.end()) shown.push_back(id);
  }
  EXPECT_EQ(shown, (std::vector<uint64_t>{d, a, b, c}));
}

TEST_F(ToastTest, SecondCardStacksBelowThenAboveThenWaits) {
  // Below: the default anchor leaves room under the first card.
  const uint64_t first = Toast::ShowImmediate("first");
  const uint64_t second = Toast::ShowImmediate("second");
  ASSERT_TRUE(CardOf(first) && CardOf(second));
  glm::vec4 r1 = RectOf(*CardOf(first)), r2 = RectOf(*CardOf(second));
  // The anchor is a fraction of the safe area and marks the card's centre: 0.75 of 1920 is 1440
  // units up.
  EXPECT_FLOAT_EQ(r1.y + r1.w / 2, 1920 * 0.75f);
  EXPECT_FLOAT_EQ(r1.x + r1.z / 2, 540.0f);
  // Rectangles start at their lower left corner, so the second card's top edge is 12 units under
  // the first card's bottom edge.
  EXPECT_FLOAT_EQ(r2.y, r1.y - 12 - r2.w);
  Toast::HideAll();

  // Above: the first card sits on the bottom edge.
  ToastOptions low;
  low.Anchor = glm::vec2(0.5f, 0.0f);
  const uint64_t bottom = Toast::ShowImmediate("bottom", low);
  const uint64_t over = Toast::ShowImmediate("over", low);
  ASSERT_TRUE(CardOf(bottom) && CardOf(over));
  r1 = RectOf(*CardOf(bottom));
  r2 = RectOf(*CardOf(over));
  // Centred on an anchor of 0 the card would hang half below the area; it is moved up until its
  // lower edge is at 0.
  EXPECT_FLOAT_EQ(r1.y, 0.0f);
  EXPECT_FLOAT_EQ(r2.y, r1.y + r1.w + 12);
  Toast::HideAll();

  // Neither: a card over a third of the height tall, centred, leaves no room.
  ToastOptions tall;
  tall.Anchor = glm::vec2(0.5f, 0.5f);
  tall.FontSize = 300;
  const double t0 = Now();
  const uint64_t big = Toast::Show("big\ncard", tall);
  const uint64_t blocked = Toast::Show("blocked", tall);
  ASSERT_NE(CardOf(big), nullptr);
  // A centred card of height h leaves 960 - h / 2 on each side, and a second card of that height
  // needs h + 12. It does not fit when 1.5 h > 948, that is when h > 632.
  ASSERT_GT(RectOf(*CardOf(big)).w, (1920 / 2 - 12) / 1.5f) << "the case needs a taller card";
  // Well past the 0.2 s interval, so lack of room is what still holds the message back.
  StepTo(t0 + 1.0);
  EXPECT_EQ(CardOf(blocked), nullptr);
  EXPECT_TRUE(IsWaiting(blocked));
  StepTo(t0 + 1.72);
  engine.Frame(Frame);
  EXPECT_NE(CardOf(blocked), nullptr) << "shown once the first card went";
}

TEST_F(ToastTest, LongTextsAreCutAtTheLineLimitWithoutTrailingSpace) {
  // MaxLines left unset means the default limit, which the first and last cases show to be three
  // lines.
  struct Case {
    const char* Text;
    std::optional<int> MaxLines;
    const char* Shown;
  };
  // Spaces are trimmed at the cut and nowhere else: "three   " loses its three, while the spaces
  // before the kept line breaks stay.
  const Case cases[] = {
      {"one  \ntwo \nthree   \nfour\nfive", std::nullopt, "one  \ntwo \nthree"},
      {"one  \ntwo \nthree   \nfour\nfive", 1, "one"},
      {"one  \ntwo \nthree   \nfour\nfive", 0, "one"},  // at least one line
      {"one\ntwo\nthree", std::nullopt, "one\ntwo\nthree"},
  };
  for (const Case& c : cases) {
    ToastOptions options;
    options.MaxLines = c.MaxLines;
    const uint64_t id = Toast::ShowImmediate(c.Text, options);
    ASSERT_NE(CardOf(id), nullptr);
    EXPECT_EQ(LabelOf(*CardOf(id)), c.Shown) << c.Text;
    Toast::HideAll();
  }

  // A wrapped paragraph: three lines kept, and the card is tall enough for them.
  std::string paragraph;
  // About 400 characters without a line break, so the limit has to count wrapped lines as well as
  // written ones.
  for (int i = 0; i < 60; ++i) paragraph += "word" + std::to_string(i) + " ";
  const uint64_t id = Toast::ShowImmediate(paragraph);
  const Toast::Card& card = *CardOf(id);
  const std::string shown = LabelOf(card);
  EXPECT_LT(shown.size(), paragraph.size());
  // Searching backwards from position 0 can match only there, so this is a starts-with test.
  EXPECT_EQ(paragraph.rfind(shown, 0), 0u) << "a prefix of the text";
  EXPECT_NE(shown.back(), ' ');
  auto* label = const_cast<platform::Text*>(card.Label());
  EXPECT_EQ(static_cast<int>(label->CurrentLayout().Lines.size()), 3);
}

TEST_F(ToastTest, WidthRatioIsKeptWithinOneHundredthAndEightTenths) {
  // One unbroken run far wider than any allowed card, so the width comes out at the limit and not
  // at what the text needs.
  std::string longText(300, 'x');
  struct Case {
    std::optional<float> Ratio;
    float Width;
  };
  // Widths are ratios of the 1080-unit screen. 0.95 and 5 are cut to 0.8, giving 864; 0.001 is
  // raised to 0.01, giving 10.8.
  const Case cases[] = {{std::nullopt, 864.0f}, {0.8f, 864.0f}, {0.95f, 864.0f}, {5.0f, 864.0f},
                        {0.5f, 540.0f},         {0.001f, 10.8f}};
  for (const Case& c : cases) {
    ToastOptions options;
    options.MaxWidthRatio = c.Ratio;
    const uint64_t id = Toast::ShowImmediate(longText, options);
    ASSERT_NE(CardOf(id), nullptr);
    // The -1 in the message stands for an unset ratio.
    EXPECT_FLOAT_EQ(RectOf(*CardOf(id)).z, c.Width) << (c.Ratio ? *c.Ratio : -1.0f);
    Toast::HideAll();
  }
  // A short text is only as wide as it needs: padding, label and one unit.
  const uint64_t id = Toast::ShowImmediate("ok");
  auto* label = const_cast<platform::Text*>(CardOf(id)->Label());
  // 28 units of padding on each side; the label's width is rounded up and given one spare unit.
  EXPECT_FLOAT_EQ(RectOf(*CardOf(id)).z, 2 * 28 + std::ceil(label->PreferredWidth()) + 1);
}

TEST_F(ToastTest, BackgroundRoundsItsCornersUpToHalfTheShorterSide) {
  platform::SceneObject& object = engine.ActiveScene().CreateObject("Background");
  auto& background = object.AddComponent<ToastBackground>();
  const glm::vec4 rect{10.0f, 20.0f, 400.0f, 100.0f};
  struct Case {
    // The radius asked for, followed by the mesh expected from it.
    float Radius;
    size_t Vertices;
    size_t Triangles;
    float Rounded;  // the radius actually drawn
  };
  // A rounded mesh has one hub and four corners of 7 rim vertices, 1 + 4 × 7 = 29, and a fan of 28
  // triangles. Radii above half the shorter side, 100 / 2 = 50, are cut to it. Zero, negative and
  // NaN radii give a plain quad.
  const Case cases[] = {{18.0f, 29, 28, 18.0f}, {1000.0f, 29, 28, 50.0f}, {50.0f, 29, 28, 50.0f},
                        {0.0f, 4, 2, 0.0f},     {-1.0f, 4, 2, 0.0f},      {std::nanf(""), 4, 2, 0.0f}};
  for (const Case& c : cases) {
    background.SetRadius(c.Radius);
    const platform::UiMesh& mesh = background.MeshFor(rect);
    ASSERT_EQ(mesh.Vertices.size(), c.Vertices) << c.Radius;
    ASSERT_EQ(mesh.Indices.size(), c.Triangles * 3) << c.Radius;
    for (const platform::UiVertex& v : mesh.Vertices) {
      EXPECT_GE(v.Position.x, rect.x - 1e-3f);
      EXPECT_LE(v.Position.x, rect.x + rect.z + 1e-3f);
      EXPECT_GE(v.Position.y, rect.y - 1e-3f);
      EXPECT_LE(v.Position.y, rect.y + rect.w + 1e-3f);
    }
    // The quad has no arcs, so the rim checks do not apply to it.
    if (c.Vertices != 29) continue;
    // Every rim vertex lies on its corner's circle, sweeping clockwise.
    const float r = c.Rounded;
    // Corners run clockwise from the top right: top right, bottom right, bottom left, top left,
    // with y pointing up.
    const glm::vec2 centres[4] = {{rect.x + rect.z - r, rect.y + rect.w - r},
                                  {rect.x + rect.z - r, rect.y + r},
                                  {rect.x + r, rect.y + r},
                                  {rect.x + r, rect.y + rect.w - r}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= 6; ++j) {
        // Vertex 0 is the hub, so rim vertices start at 1. Corner 2, step 3 is vertex 1 + 14 + 3 =
        // 18.
        const glm::vec2 p = mesh.Vertices[static_cast<size_t>(1 + i * 7 + j)].Position;
        EXPECT_NEAR(glm::length(p - centres[i]), r, 1e-3f) << "corner " << i << " step " << j;
      }
    EXPECT_EQ(mesh.Indices[mesh.Indices.size() - 1], 1u) << "the fan closes on the first rim vertex";
    for (size_t t = 0; t < mesh.Indices.size(); t += 3) {
      const glm::vec2 a = mesh.Vertices[mesh.Indices[t]].Position;
      const glm::vec2 b = mesh.Vertices[mesh.Indices[t + 1]].Position;
      const glm::vec2 d = mesh.Vertices[mesh.Indices[t + 2]].Position;
      // With y up, a negative cross product means clockwise. Flat triangles give zero; they occur
      // at radius 50, where neighbouring arcs on the short sides meet in one point.
      const float cross = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      EXPECT_LE(cross, 1e-3f) << "triangle " << t / 3 << " clockwise (or flat)";
    }
  }
  // Fully round: the right-hand corners share one centre, so the end is a half circle.
  background.SetRadius(1000.0f);
  const platform::UiMesh& round = background.MeshFor(rect);
  // Vertex 7 ends the top right arc and vertex 8 starts the bottom right one. With the radius cut
  // to 50 both arcs centre on (360, 70), so the two coincide.
  EXPECT_NEAR(round.Vertices[7].Position.x, round.Vertices[8].Position.x, 1e-3f);
  EXPECT_NEAR(round.Vertices[7].Position.y, round.Vertices[8].Position.y, 1e-3f);

  // Through the options: a negative radius gives a square card.
  ToastOptions square;
  square.CornerRadius = -1.0f;
  const Toast::Card& card = *CardOf(Toast::ShowImmediate("square", square));
  auto* cardBackground = const_cast<ToastBackground*>(card.Background());
  // The radius is stored as given; limiting it is left to the building of the mesh.
  EXPECT_EQ(cardBackground->Radius(), -1.0f);
  EXPECT_EQ(cardBackground->MeshFor(cardBackground->LocalRect()).Vertices.size(), 4u);
}

TEST_F(ToastTest, HideAndClearByKeyRemoveQueuedAndShownMessagesAtOnce) {
  const uint64_t shown = Toast::Show("shown");
  const uint64_t queued = Toast::Show("queued");
  const uint64_t keyed = Toast::Show("keyed", Keyed("gift"));
  // None of these three calls names a message, so one card and two waiting requests must remain.
  Toast::Hide(0);
  Toast::ClearByKey("");
  Toast::ClearByKey(static_cast<const char*>(nullptr));
  EXPECT_EQ(Visible(), 1);
  EXPECT_EQ(Waiting(), 2);

  Toast::Hide(queued);
  EXPECT_FALSE(IsWaiting(queued));
  Toast::ClearByKey("gift");
  EXPECT_FALSE(IsWaiting(keyed));
  Toast::Hide(shown);
  EXPECT_EQ(Visible(), 0) << "no fade";
  // Two seconds is long enough for a removed request to have been shown if it were still queued
  // somewhere.
  engine.RunFrames(120);
  EXPECT_EQ(Visible(), 0) << "nothing hidden comes back";
}

TEST_F(ToastTest, ShowImmediateSkipsTheQueueAndTheFadeIn) {
  Toast::Show("first");
  Toast::Show("waiting");
  // It overtakes the message that is already waiting and ignores the interval, since no time has
  // passed since the first card.
  const uint64_t now = Toast::ShowImmediate("now");
  ASSERT_NE(CardOf(now), nullptr);
  EXPECT_FLOAT_EQ(CardOf(now)->Alpha(), 1.0f);
  Toast::ShowImmediate("third");
  // The cards up now are "first", "now" and "third". A full screen is no refusal, so the call
  // still returns a real id.
  const uint64_t full = Toast::ShowImmediate("no room");
  EXPECT_NE(full, 0u);
  EXPECT_TRUE(IsWaiting(full)) << "three on screen: it waits like any other";
}

TEST_F(ToastTest, CardsUseTheOptionsFontThenTheGameFontThenTheBuiltInOne) {
  // Both fonts come from the same path, so the checks below compare font pointers and not what the
  // text looks like.
  const platform::FontPtr game = platform::Font::Load(platform::Font::DefaultFontPath());
  const platform::FontPtr chosen = platform::Font::Load(platform::Font::DefaultFontPath());
  ASSERT_TRUE(game && chosen);
  // This has to come before UseGameFont, which changes the font of later cards. The three cards of
  // this test exactly fill the screen; a fourth would wait and CardOf would return null.
  EXPECT_EQ(CardOf(Toast::ShowImmediate("built in"))->Label()->GetFont(), platform::Font::Default());
  Toast::UseGameFont(game);
  EXPECT_EQ(CardOf(Toast::ShowImmediate("game"))->Label()->GetFont(), game);
  ToastOptions options;
  options.Font = chosen;
  EXPECT_EQ(CardOf(Toast::ShowImmediate("chosen", options))->Label()->GetFont(), chosen);
}

TEST_F(ToastTest, CardsFollowTheSafeAreaAndGoBackToTheQueueWhenItShrinks) {
  platform::Screen::SetSafeArea({0.0f, 100.0f, 1080.0f, 1700.0f});
  std::vector<uint64_t> ids;
  for (const char* text : {"one", "two", "three"}) ids.push_back(Toast::ShowImmediate(text));
  const platform::RectTransform* rect = CardOf(ids[0])->Rect.Get();
  const glm::vec4 screen = rect->ScreenRect();
  // The anchor is taken within the safe area: 100 + 0.75 × 1700 = 1375 pixels from the bottom.
  EXPECT_NEAR(screen.y + screen.w / 2, 100 + 0.75 * 1700, 0.01);
  ASSERT_EQ(Visible(), 3);

  // Room for two cards only: the third goes back to the queue with its id.
  platform::Screen::SetSafeArea({0.0f, 0.0f, 1080.0f, 300.0f});
  // The cards are laid out again during a frame, so the new area has no effect to check until one
  // has run.
  engine.RunFrames(1);
  EXPECT_EQ(Visible(), 2);
  EXPECT_TRUE(IsWaiting(ids[2]));
  for (int i = 0; i < Visible(); ++i) {
    const glm::vec4 r = RectOf(Overlay().VisibleCard(i));
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.y + r.w, 300.0f);
  }
}

TEST_F(ToastTest, CardSizesAreUiUnitsWhateverTheScreenSize) {
  const glm::vec4 big = RectOf(*CardOf(Toast::ShowImmediate("same size")));
  Toast::HideAll();
  // Half the reference size in both directions. RectOf reads UI units, so the same message must
  // give the same rectangle, while its size in pixels halves.
  platform::Screen::SetSize(540, 960);
  const glm::vec4 small = RectOf(*CardOf(Toast::ShowImmediate("same size")));
  EXPECT_EQ(glm::vec2(big.z, big.w), glm::vec2(small.z, small.w));
  EXPECT_EQ(glm::vec2(big.x, big.y), glm::vec2(small.x, small.y));
}

TEST_F(ToastTest, SceneChangeClearsEverythingAndTheNextMessageShowsAtOnce) {
  // An empty scene is enough, because the change of scene itself is what clears the overlay.
  engine.Scenes().Register("Next", [](platform::Scene&) {});
  Toast* overlay = nullptr;
  Toast::Show("visible");
  Toast::Show("queued");
  overlay = Toast::Instance();
  ASSERT_EQ(Visible(), 1);
  ASSERT_EQ(Waiting(), 1);

  ASSERT_TRUE(engine.Scenes().Load("Next"));
  // The overlay belongs to the persistent scene, so pointers to it stay valid over a load, while
  // its messages are dropped.
  EXPECT_EQ(Toast::Instance(), overlay) << "the overlay survives the load";
  EXPECT_EQ(Visible(), 0);
  EXPECT_EQ(Waiting(), 0);
  EXPECT_NE(CardOf(Toast::Show("after")), nullptr) << "no interval after a clear";

  // A load inside a frame clears at the end of that frame, too.
  engine.Frame(Frame);
  // The asynchronous load finishes while frames run, unlike the direct Load above. The "after"
  // card is still within its 1.72 s, so its absence is due to the load.
  engine.Scenes().LoadAsync("Next");
  engine.RunFrames(3);
  EXPECT_EQ(Visible(), 0);
}

TEST_F(ToastTest, OverlayForgetsItsEngine) {
  {
    // Created while the fixture's engine still exists; the overlay goes to this newer engine and
    // is destroyed with it at the end of the block.
    platform::Engine other;
    Toast::Show("in another engine");
    ASSERT_NE(Toast::Instance(), nullptr);
  }
  EXPECT_EQ(Toast::Instance(), nullptr) << "destroyed with its engine";
  Toast::Show("back home");
  // A new overlay was built in the fixture's own engine, so the static instance did not keep
  // pointing into the destroyed one.
  EXPECT_EQ(&Toast::Instance()->Owner().GetScene(), &engine.Scenes().Persistent());
}

}  // namespace
