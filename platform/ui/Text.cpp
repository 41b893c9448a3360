/*
 * Holds a string with its style and turns them into placed glyphs, a caret position and a mesh.
 * Setters drop the cached layout and mark the vertices dirty; the next call to CurrentLayout
 * rebuilds it. Measuring calls lay out into a separate scratch buffer, so they leave the drawn
 * layout intact. Layout heights grow downward from the top edge while the rectangle's y grows
 * upward, so the caret and mesh code subtract from the top.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Text::SetText(std::string value) {
  if (value == text) return;
  text = std::move(value);
  Changed();
}

void Text::SetFont(FontPtr value) {
  font = std::move(value);
  Changed();
}

FontPtr Text::ResolvedFont() const { return font ? font : Font::Default(); }

void Text::SetFontSize(int value) {
  // Clamped before the comparison, so asking for 0 when the size is already 1 changes nothing.
  value = std::max(1, value);
  if (value == fontSize) return;
  fontSize = value;
  Changed();
}

void Text::SetLineSpacing(float value) {
  if (value == lineSpacing) return;
  lineSpacing = value;
  Changed();
}

void Text::SetAlignment(TextAnchor value) {
  if (value == alignment) return;
  alignment = value;
  Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode value) {
  if (value == horizontalOverflow) return;
  horizontalOverflow = value;
  Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode value) {
  if (value == verticalOverflow) return;
  verticalOverflow = value;
  Changed();
}

void Text::Changed() {
  cache.Valid = false;
  SetVerticesDirty();
}

TextSettings Text::SettingsFor(glm::vec2 extents) const {
  TextSettings s;
  const FontPtr f = ResolvedFont();
  // With no font the layout comes out empty, so callers need no check of their own before laying
  // out.
  s.Font = f ? f->AtSize(fontSize) : nullptr;
  s.LineSpacing = lineSpacing;
  s.Alignment = alignment;
  s.HorizontalOverflow = horizontalOverflow;
  s.VerticalOverflow = verticalOverflow;
  s.Extents = extents;
  return s;
}

float Text::PreferredWidth() {
  TextSettings s = SettingsFor({0.0f, 0.0f});
  // With wrapping and truncation off, the zero extents cannot affect the widest line.
  s.HorizontalOverflow = HorizontalWrapMode::Overflow;
  s.VerticalOverflow = VerticalWrapMode::Overflow;
  LayoutText(text, s, cache.Scratch);
  return cache.Scratch.Size.x;
}

float Text::PreferredHeight() { return PreferredHeightAt(LocalRect().z); }

float Text::PreferredHeightAt(float width) {
  TextSettings s = SettingsFor({width, 0.0f});
  // The height passed is 0, so truncation would drop the lines being measured.
  s.VerticalOverflow = VerticalWrapMode::Overflow;
  LayoutText(text, s, cache.Scratch);
  return cache.Scratch.Size.y;
}

void Text::GetLineStarts(float width, std::vector<int>& starts) {
  TextSettings s = SettingsFor({width, 0.0f});
  s.VerticalOverflow = VerticalWrapMode::Overflow;
  LayoutText(text, s, cache.Scratch);
  starts.clear();
  for (const TextLine& line : cache.Scratch.Lines) starts.push_back(line.Start);
}

const TextLayout& Text::CurrentLayout() {
  const glm::vec4 rect = LocalRect();
  const glm::vec2 extents{rect.z, rect.w};
  // The rectangle can change without any setter here being called, so its size is compared on each
  // use.
  if (!cache.Valid || extents != cache.Extents) {
    LayoutText(text, SettingsFor(extents), cache.Layout);
    cache.Extents = extents;
    cache.Valid = true;
  }
  return cache.Layout;
}

glm::vec3 Text::CaretPosition(int byteIndex) {
  const TextLayout& layout = CurrentLayout();
  const glm::vec4 rect = LocalRect();
  const TextSettings s = SettingsFor({rect.z, rect.w});
  // A line height of 0 is returned when there is no font to measure with.
  if (!s.Font) return {rect.x, rect.y, 0.0f};
  const float lineHeight = s.Font->LineSkip();
  const float top = rect.y + rect.w;
  // Truncation also leaves no lines when the rectangle is shorter than one line.
  if (layout.Lines.empty()) {
    // An empty label: where the first character would go.
    const float lineTop = top - (rect.w - lineHeight) * AlignFractionY(alignment);
    return {rect.x + rect.z * AlignFractionX(alignment), lineTop - lineHeight, lineHeight};
  }
  // The last line that starts at or before the byte holds the caret.
  size_t lineIndex = 0;
  // For "ab cd" wrapped after "ab" the lines start at 0 and 3: byte 2 stays at the end of the
  // first line, byte 3 opens the second.
  for (size_t k = 0; k < layout.Lines.size(); ++k)
    if (layout.Lines[k].Start <= byteIndex) lineIndex = k;
  const TextLine& line = layout.Lines[lineIndex];
  float x = rect.z * AlignFractionX(alignment);  // an empty line
  bool any = false;
  for (const PlacedGlyph& g : layout.Glyphs) {
    if (g.ByteIndex < line.Start || g.ByteIndex >= line.End) continue;
    if (!any) x = g.X;
    any = true;
    // The first glyph at or after the byte has the caret on its left edge. If none is found, x
    // stays at the right edge of the line's last glyph, which also covers spaces swallowed by a
    // wrap.
    if (g.ByteIndex >= byteIndex) {
      x = g.X;
      break;
    }
    x = g.X + g.Advance;
  }
  // Baseline minus ascent is the distance from the top edge down to the top of this line.
  const float lineTop = top - (line.Baseline - s.Font->Ascent());
  return {rect.x + x, lineTop - lineHeight, lineHeight};
}

const UiTexture* Text::MainTexture() const {
  const FontPtr f = ResolvedFont();
  platform::FontSize* size = f ? f->AtSize(fontSize) : nullptr;
  return size ? size->Atlas().get() : nullptr;
}

void Text::OnPopulateMesh(UiMesh& mesh, glm::vec4 rect) {
  const TextLayout& layout = CurrentLayout();
  const FontPtr f = ResolvedFont();
  platform::FontSize* size = f ? f->AtSize(fontSize) : nullptr;
  if (!size) return;
  // One side length scales both u and v, which relies on the atlas being square.
  const float side = static_cast<float>(size->Atlas()->Width());
  const float top = rect.y + rect.w;
  const glm::vec4 color = Color();
  Glyph glyph;
  for (const PlacedGlyph& g : layout.Glyphs) {
    // A skipped glyph leaves a gap, since its advance was already counted in the layout.
    if (!size->AtlasGlyph(g.CodePoint, glyph)) continue;
    // Whole-unit pens keep glyphs crisp at a scale of 1.
    const float x = rect.x + std::round(g.X);
    const float cellTop = top - std::round(g.Baseline - size->Ascent());
    const glm::vec4 cell = glyph.AtlasRect;
    // The quad is given by its bottom-left corner, hence the cell height taken off the top.
    mesh.AddQuad({x, cellTop - cell.w, cell.z, cell.w}, color,
                 {cell.x / side, cell.y / side, (cell.x + cell.z) / side, (cell.y + cell.w) / side});
  }
}

}  // namespace platform
