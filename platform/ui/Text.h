#pragma once
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace platform {

/// A text label: a literal string drawn in a font at a size, coloured, aligned
/// at one of nine positions, wrapped at its rectangle's width and cut at its
/// height unless told to overflow. The layout is redone only when the text,
/// a setting or the rectangle changes.
class Text : public ComponentOf<Text, Graphic> {
 public:
  const std::string& GetText() const { return text; }
  void SetText(std::string value);
  /// Null means the built-in default font.
  const FontPtr& GetFont() const { return font; }
  void SetFont(FontPtr value);
  /// The font actually used (the default when none is set).
  FontPtr ResolvedFont() const;
  int FontSize() const { return fontSize; }
  /// Font size in UI units, at least 1.
  void SetFontSize(int value);
  float LineSpacing() const { return lineSpacing; }
  void SetLineSpacing(float value);
  TextAnchor Alignment() const { return alignment; }
  void SetAlignment(TextAnchor value);
  HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode value);
  VerticalWrapMode VerticalOverflow() const { return verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode value);

  /// Width of the widest line with no wrapping, UI units.
  float PreferredWidth();
  /// Height of every line wrapped at the rectangle's width (no truncation).
  float PreferredHeight();
  /// Height of every line when wrapped at the given width.
  float PreferredHeightAt(float width);
  /// The byte index where each line begins when wrapped at the given width,
  /// every line kept (vertical overflow allowed).
  void GetLineStarts(float width, std::vector<int>& starts);
  /// The layout at the current rectangle, as drawn.
  const TextLayout& CurrentLayout();
  /// The caret's place before the given byte, in the local space of the
  /// label's rectangle: (x, bottom of its line, line height).
  glm::vec3 CaretPosition(int byteIndex);

  const UiTexture* MainTexture() const override;

 protected:
  void OnPopulateMesh(UiMesh& mesh, glm::vec4 rect) override;

 private:
  TextSettings SettingsFor(glm::vec2 extents) const;
  void Changed();

  std::string text;
  FontPtr font;
  int fontSize = 14;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  // runtime caches (a clone lays out afresh)
  struct Cache {
    TextLayout Layout;
    glm::vec2 Extents{-1.0f};
    bool Valid = false;
    TextLayout Scratch;
    Cache() = default;
    Cache(const Cache&) {}
    Cache& operator=(const Cache&) { return *this; }
  };
  Cache cache;
};

}  // namespace platform
