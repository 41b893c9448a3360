#pragma once
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/Font.h"

namespace platform {

/// Where a text block sits in its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

/// What happens to text wider than its rectangle.
enum class HorizontalWrapMode { Wrap, Overflow };
/// What happens to lines below the bottom of the rectangle.
enum class VerticalWrapMode { Truncate, Overflow };

/// How a text is laid out. Sizes are UI units; the font size is the pixel
/// size the font is opened at, which equals UI units.
struct TextSettings {
  FontSize* Font = nullptr;
  float LineSpacing = 1.0f;
  TextAnchor Alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode VerticalOverflow = VerticalWrapMode::Truncate;
  /// The rectangle's width and height the text is placed in.
  glm::vec2 Extents{0.0f};
};

/// One laid-out line: the bytes [Start, End) of the UTF-8 text it shows
/// (without the break), its width and its baseline below the block's top.
struct TextLine {
  int Start = 0;
  int End = 0;
  float Width = 0.0f;
  float Baseline = 0.0f;
};

/// A placed glyph: the byte where its code point begins, its pen position
/// relative to the rectangle's top-left corner (x right, y down to the baseline).
struct PlacedGlyph {
  char32_t CodePoint = 0;
  int ByteIndex = 0;
  float X = 0.0f;
  float Baseline = 0.0f;
  float Advance = 0.0f;
};

/// The result of laying out a text; reused between layouts so a label laid
/// out every frame allocates nothing once warmed up.
struct TextLayout {
  std::vector<TextLine> Lines;
  std::vector<PlacedGlyph> Glyphs;
  /// The widest line and the height of the lines kept, in UI units.
  glm::vec2 Size{0.0f};
  /// Lines before truncation (every line of the text at this width).
  int TotalLineCount = 0;
};

/// Breaks the text into lines and places its glyphs. Lines break after a run
/// of spaces when the next word would cross the width (a word wider than the
/// line is cut between characters) and at every '\n'; spaces at a break do not
/// count towards the width and the next line starts at the following word.
/// Text is literal: no markup is interpreted. With vertical truncation only
/// lines that fit wholly inside the height are kept.
void LayoutText(std::string_view text, const TextSettings& settings, TextLayout& out);

/// Horizontal place of an alignment: 0 left, 0.5 centre, 1 right.
float AlignFractionX(TextAnchor anchor);
/// Vertical place of an alignment, from the top: 0 upper, 0.5 middle, 1 lower.
float AlignFractionY(TextAnchor anchor);

/// Height of n lines at the settings' font and spacing.
float TextBlockHeight(const TextSettings& settings, int lineCount);

/// Decodes the UTF-8 code point at byte i and advances i past it (malformed
/// bytes decode as U+FFFD, one byte each).
char32_t DecodeUtf8(std::string_view text, int& i);
/// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
