/*
 * Decodes UTF-8, breaks text into lines and gives each glyph a pen position and baseline.
 * LayoutText has BreakLines split the text greedily into byte ranges with their widths, drops
 * lines that do not fit if asked to, then aligns what is left. Lines and glyphs carry byte offsets
 * into the source text, so a caller can map a caret to a place. Heights are measured downward from
 * the top of the extents.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace platform {

// The index must be inside the string on entry. It moves by at least one byte even on bad input,
// which is what lets the loops below end; a malformed byte yields U+FFFD and decoding resumes at
// the next one.
char32_t DecodeUtf8(std::string_view s, int& i) {
  const int n = static_cast<int>(s.size());
  const auto byte = [&](int k) { return static_cast<unsigned char>(s[static_cast<size_t>(k)]); };
  const unsigned char b0 = byte(i);
  int length = 1;
  char32_t cp = 0xFFFD;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The sequence is cut off by the end of the string; only its first byte is consumed.
  if (i + length > n) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += length;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

float TextBlockHeight(const TextSettings& s, int lineCount) {
  if (!s.Font || lineCount <= 0) return 0.0f;
  // Spacing applies only between lines, so the first takes one plain line skip. Three lines with a
  // skip of 20 and spacing 1.5 take 20 * (1 + 2 * 1.5) = 80.
  return s.Font->LineSkip() * (1.0f + static_cast<float>(lineCount - 1) * s.LineSpacing);
}

namespace {
bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

float AdvanceOf(FontSize& font, char32_t c) {
  if (c == '\t') return font.Advance(' ');
  // No width, so CRLF text measures the same as LF text.
  if (c == '\r') return 0.0f;
  return font.Advance(c);
}

}  // namespace

float AlignFractionX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
  }
}

// The share of the free height that goes above the text: 0 for upper, 0.5 for middle, 1 for lower.
float AlignFractionY(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
  }
}

namespace {
void BreakLines(std::string_view text, FontSize& font, bool wrap, float maxWidth, std::vector<TextLine>& lines) {
  const int n = static_cast<int>(text.size());
  // Empty text has no lines at all, whereas a single newline makes two empty ones.
  if (n == 0) return;
  // A hair of slack so a line measured at exactly its own width still fits.
  const float limit = maxWidth + 1e-3f;
  int lineStart = 0;
  int i = 0;
  float x = 0.0f;             // pen, spaces included
  float inkWidth = 0.0f;      // width up to the last non-space
  int breakAt = -1;           // first space of the last space run on this line
  float breakWidth = 0.0f;    // ink width before that run
  int resumeAt = -1;          // first byte after that run
  bool previousSpace = false;
  const auto startLine = [&](int at) {
    lineStart = i = at;
    x = inkWidth = breakWidth = 0.0f;
    breakAt = resumeAt = -1;
    previousSpace = false;
  };
  for (;;) {
    if (i >= n) {
      lines.push_back({lineStart, n, inkWidth, 0.0f});
      return;
    }
    int next = i;
    const char32_t c = DecodeUtf8(text, next);
    if (c == '\n') {
      // The newline byte belongs to neither line.
      lines.push_back({lineStart, i, inkWidth, 0.0f});
      startLine(next);
      continue;
    }
    const float advance = AdvanceOf(font, c);
    if (IsSpace(c)) {
      // Only the first space of a run marks the break, so the whole run vanishes at a wrap.
      if (!previousSpace) {
        breakAt = i;
        breakWidth = inkWidth;
      }
      // Spaces advance the pen but never cause a wrap themselves.
      x += advance;
      previousSpace = true;
      resumeAt = next;
      i = next;
      continue;
    }
    // Requiring i > lineStart puts at least one character on each line; otherwise a very narrow
    // width would loop forever.
    if (wrap && i > lineStart && x + advance > limit) {
      if (breakAt > lineStart) {
        // With advances of 10 and a width of 35, "ab cd" reaches 40 at "c". The line is closed as
        // bytes 0 to 2 with width 20, and the next starts at byte 3, where the word is measured
        // afresh.
        lines.push_back({lineStart, breakAt, breakWidth, 0.0f});
        startLine(resumeAt);
      } else {  // one word longer than the line: cut it here
        lines.push_back({lineStart, i, inkWidth, 0.0f});
        startLine(i);
      }
      continue;
    }
    x += advance;
    // Trailing spaces stay out of this width, so they do not shift centred or right-aligned text.
    inkWidth = x;
    previousSpace = false;
    i = next;
  }
}
}  // namespace

void LayoutText(std::string_view text, const TextSettings& s, TextLayout& out) {
  out.Lines.clear();
  out.Glyphs.clear();
  out.Size = glm::vec2(0.0f);
  // Everything is reset before the font check, so a missing font cannot leave an old result
  // behind.
  out.TotalLineCount = 0;
  if (!s.Font) return;
  FontSize& font = *s.Font;
  BreakLines(text, font, s.HorizontalOverflow == HorizontalWrapMode::Wrap, s.Extents.x, out.Lines);
  // Counted before truncation, so it can exceed the number of lines kept.
  out.TotalLineCount = static_cast<int>(out.Lines.size());

  if (s.VerticalOverflow == VerticalWrapMode::Truncate) {
    // Lines are kept while the whole block fits: at a skip of 20 and spacing 1, a height of 50
    // keeps two.
    size_t kept = 0;
    while (kept < out.Lines.size() && TextBlockHeight(s, static_cast<int>(kept) + 1) <= s.Extents.y + 1e-3f) ++kept;
    out.Lines.resize(kept);
  }

  const float blockHeight = TextBlockHeight(s, static_cast<int>(out.Lines.size()));
  // Negative when the block is taller than the extents: 60 in 40 at the middle gives -10, so it
  // overhangs equally at both ends.
  const float top = (s.Extents.y - blockHeight) * AlignFractionY(s.Alignment);
  const float alignX = AlignFractionX(s.Alignment);
  const float lineStep = font.LineSkip() * s.LineSpacing;
  float widest = 0.0f;
  for (size_t k = 0; k < out.Lines.size(); ++k) {
    TextLine& line = out.Lines[k];
    line.Baseline = top + font.Ascent() + static_cast<float>(k) * lineStep;
    widest = std::max(widest, line.Width);
    float pen = (s.Extents.x - line.Width) * alignX;
    for (int i = line.Start; i < line.End;) {
      // Decoding moves i on, so the glyph's own byte offset is saved first.
      const int at = i;
      const char32_t c = DecodeUtf8(text, i);
      const float advance = AdvanceOf(font, c);
      out.Glyphs.push_back({c, at, pen, line.Baseline, advance});
      pen += advance;
    }
  }
  out.Size = {widest, blockHeight};
}

}  // namespace platform
