/*
 * Pins down text layout by comparing it with whole multiples of two measured numbers, the advance
 * of one character and the height of one line. The fixture loads a font and builds a canvas, and
 * the tests put labels on it and ask for line starts, preferred sizes, placed glyphs or caret
 * positions. Widths handed to the breaker mostly carry an extra half character, so float rounding
 * at an exact boundary can't decide a break. Expected values come from the font's own metrics, not
 * from fixed pixel counts.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "UiTestSupport.h"

namespace {
using namespace platform;

constexpr const char* MonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int Size = 20;

// A monospaced font makes every width a whole number of characters, so the
// expected breaks can be worked out by hand.
class TextTest : public uitest::UiTest {
 protected:
  // The base runs first because it sets the 1080 × 1920 screen that the canvas is then built on. A
  // fatal assertion here makes GoogleTest skip the test body, which is why the tests use mono
  // without checking it again.
  void SetUp() override {
    UiTest::SetUp();
    mono = Font::Load(MonoPath);
    ASSERT_TRUE(mono) << "fonts-dejavu-core provides " << MonoPath;
    advance = mono->AtSize(Size)->Advance('m');
    // A zero advance would turn every wrap width and expected width into zero, and comparisons
    // between them would prove nothing.
    ASSERT_GT(advance, 0.0f);
    canvas = &MakeCanvas();
  }

  // Adds another label to the same canvas on each call, so the looping tests leave earlier labels
  // in the scene. The label belongs to its scene object, not to the caller.
  Text& MakeLabel(const std::string& text, glm::vec2 size) {
    SceneObject& o = MakeRect("Label", *canvas, {0, 0}, size);
    Text& label = o.AddComponent<Text>();
    label.SetFont(mono);
    label.SetFontSize(Size);
    label.SetText(text);
    return label;
  }

  FontPtr mono;
  float advance = 0.0f;
  SceneObject* canvas = nullptr;
};

TEST_F(TextTest, WrappedSentenceReportsWhereEachLineStarts) {
  Text& label = MakeLabel("the quick brown fox jumps over the lazy dog", {1000, 1000});
  std::vector<int> starts;
  // The space at byte 15 belongs to neither line, so the second line starts at 16. "fox jumps
  // over" is 14 bytes long and ends at 30, which puts "the" at 31.
  label.GetLineStarts(15.5f * advance, starts);  // room for 15 characters
  // "the quick brown" | "fox jumps over" | "the lazy dog"
  EXPECT_EQ(starts, (std::vector<int>{0, 16, 31}));
}

struct WrapCase {
  const char* Name;
  const char* Text;
  float WidthInChars;
  std::vector<int> Starts;
};

TEST_F(TextTest, LineBreakingRules) {
  // Starts count bytes, not characters: in the accented case "h\xC3\xA9llo" takes 6 bytes for 5
  // characters and the space is byte 6, so the second word starts at 7. In "a\nb\n\nc" the empty
  // line starts at byte 4, on its own newline.
  const WrapCase cases[] = {
      {"fits on one line", "hello world", 20.0f, {0}},
      {"breaks at the last space that fits", "hello world", 8.0f, {0, 6}},
      {"every new line breaks, empty lines count", "a\nb\n\nc", 10.0f, {0, 2, 4, 5}},
      {"a word longer than the line is cut", "abcdefghij", 4.5f, {0, 4, 8}},
      {"a run of spaces is swallowed at the break", "ab   cd", 3.5f, {0, 5}},
      {"trailing spaces never wrap", "ab      ", 2.5f, {0}},
      {"starts are byte offsets into UTF-8", "h\xC3\xA9llo w\xC3\xB6rld", 5.5f, {0, 7}},
      {"empty text has no lines", "", 10.0f, {}},
  };
  for (const WrapCase& c : cases) {
    Text& label = MakeLabel(c.Text, {1000, 1000});
    std::vector<int> starts;
    // The width passed here decides the breaks, not the label's 1000-unit rectangle.
    label.GetLineStarts(c.WidthInChars * advance, starts);
    EXPECT_EQ(starts, c.Starts) << c.Name;
  }
}

TEST_F(TextTest, PreferredSizeMeasuresTheWidestLineAndEveryLine) {
  Text& label = MakeLabel("four\nsixsix\nab", {1000, 1000});
  EXPECT_FLOAT_EQ(label.PreferredWidth(), 6 * advance);
  const float skip = mono->AtSize(Size)->LineSkip();
  EXPECT_FLOAT_EQ(label.PreferredHeight(), 3 * skip);
  label.SetLineSpacing(1.5f);
  // Spacing stretches the steps between lines but not the first line: three lines at 1.5 give 1 +
  // 2 × 1.5 = 4 line skips.
  EXPECT_FLOAT_EQ(label.PreferredHeight(), skip * (1.0f + 2 * 1.5f));
  // Wrapping at a narrower width adds lines: "sixsix" splits in two.
  label.SetLineSpacing(1.0f);
  EXPECT_FLOAT_EQ(label.PreferredHeightAt(4.5f * advance), 4 * skip);
  // Preferred width ignores wrapping.
  label.SetText("one two three");
  // Three letters, a space, three letters, a space and five letters make 13 characters on a single
  // line.
  EXPECT_FLOAT_EQ(label.PreferredWidth(), 13 * advance);
}

TEST_F(TextTest, TruncationKeepsOnlyLinesThatFitWhole) {
  const float skip = mono->AtSize(Size)->LineSkip();
  // Room for two and a half lines: a third would need 3 × skip, so it is dropped whole.
  Text& label = MakeLabel("first\nsecond\nthird", {300, 2.5f * skip});
  const TextLayout& cut = label.CurrentLayout();
  ASSERT_EQ(cut.Lines.size(), 2u);
  // The total still counts the dropped line, unlike Lines, so a caller can tell that text was cut.
  EXPECT_EQ(cut.TotalLineCount, 3);
  // Newlines place no glyphs either, so the count is 5 + 6 = 11.
  EXPECT_EQ(cut.Glyphs.size(), std::string("firstsecond").size()) << "the third line places no glyphs";
  EXPECT_FLOAT_EQ(cut.Size.y, 2 * skip);

  label.SetVerticalOverflow(VerticalWrapMode::Overflow);
  EXPECT_EQ(label.CurrentLayout().Lines.size(), 3u);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRectangle) {
  struct Case {
    TextAnchor Alignment;
    float X;         // first glyph's pen, from the left edge
    float LineTop;   // top of the line, from the rectangle's top
  };
  // With one line of four characters, the free space is 400 - 4 × advance across and 200 - skip
  // down. Centre alignment takes half of it, right and lower alignment take the whole.
  const float skip = mono->AtSize(Size)->LineSkip();
  const glm::vec2 box{400, 200};
  const float width = 4 * advance;
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},
      {TextAnchor::UpperRight, box.x - width, 0},
      {TextAnchor::MiddleCenter, (box.x - width) / 2, (box.y - skip) / 2},
      {TextAnchor::LowerCenter, (box.x - width) / 2, box.y - skip},
      {TextAnchor::LowerLeft, 0, box.y - skip},
  };
  for (const Case& c : cases) {
    Text& label = MakeLabel("word", box);
    label.SetAlignment(c.Alignment);
    const TextLayout& layout = label.CurrentLayout();
    ASSERT_EQ(layout.Glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(layout.Glyphs[0].X, c.X) << static_cast<int>(c.Alignment);
    // Glyphs store a baseline, so subtracting the ascent gives the top of the line, measured
    // downwards from the rectangle's top.
    EXPECT_FLOAT_EQ(layout.Glyphs[0].Baseline - mono->AtSize(Size)->Ascent(), c.LineTop)
        << static_cast<int>(c.Alignment);
  }
}

TEST_F(TextTest, CaretFollowsTheGlyphs) {
  // Byte positions are a 0, b 1, space 2, c 3 and d 4, so position 4 is one advance into the
  // second line and position 5 is the end of the text.
  Text& label = MakeLabel("ab cd", {2.5f * advance, 1000});  // wraps: "ab" | "cd"
  const glm::vec4 rect = label.LocalRect();
  const float skip = mono->AtSize(Size)->LineSkip();
  const glm::vec3 start = label.CaretPosition(0);
  EXPECT_FLOAT_EQ(start.x, rect.x);
  // The rectangle holds x, y, width and height with y pointing up, so y + w is its top edge. The
  // caret reports the bottom of its line, one skip below that for the first line and two for the
  // second.
  EXPECT_FLOAT_EQ(start.y, rect.y + rect.w - skip);
  EXPECT_FLOAT_EQ(label.CaretPosition(1).x, rect.x + advance);
  const glm::vec3 secondLine = label.CaretPosition(4);  // before 'd'
  EXPECT_FLOAT_EQ(secondLine.x, rect.x + advance);
  EXPECT_FLOAT_EQ(secondLine.y, rect.y + rect.w - 2 * skip);
  EXPECT_FLOAT_EQ(label.CaretPosition(5).x, rect.x + 2 * advance) << "after the last glyph";
}

TEST_F(TextTest, DefaultFontIsDejaVuSansAndMissingFontsWarn) {
  const FontPtr fallback = Font::Default();
  ASSERT_TRUE(fallback);
  // Including ".ttf" in the search rules out the monospaced file, whose name continues with "Mono"
  // at that point.
  EXPECT_NE(fallback->Path().find("DejaVuSans.ttf"), std::string::npos);
  SceneObject& o = MakeRect("Label", *canvas, {0, 0}, {500, 100});
  // No SetFont here: the label has to measure its text with the default font.
  Text& label = o.AddComponent<Text>();
  label.SetText("Hello");
  EXPECT_GT(label.PreferredWidth(), 0.0f);

  // Has to exist before the failing load, so that the warning is logged while the capture is
  // listening.
  LogCapture log;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "/nonexistent/font.ttf"));
}

}  // namespace
