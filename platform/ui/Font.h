#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec4.hpp>

#include "platform/ui/UiTexture.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

/// One glyph of a font at one size: its advance and, once rasterised, where
/// it sits in the size's atlas.
struct Glyph {
  float Advance = 0.0f;
  bool Rasterised = false;
  /// The glyph's cell in the atlas (pixels, from the atlas's bottom-left) and
  /// its size; the cell's top edge is the line's ascent above the baseline.
  glm::vec4 AtlasRect{0.0f};
};

/// A font at one pixel size: metrics, the glyph advances (cached as they are
/// asked for) and a glyph atlas filled as glyphs are first drawn.
class FontSize {
 public:
  FontSize(TTF_Font* font, int pixelSize);
  ~FontSize();
  FontSize(const FontSize&) = delete;
  FontSize& operator=(const FontSize&) = delete;

  int PixelSize() const { return pixelSize; }
  /// Pixels from the baseline up to the top of the tallest glyph.
  float Ascent() const { return ascent; }
  /// Pixels from one baseline to the next at line spacing 1.
  float LineSkip() const { return lineSkip; }
  /// The advance of a code point (metrics only; nothing is rasterised).
  float Advance(char32_t codePoint);
  /// The glyph with its atlas cell, rasterising it on first use; false when
  /// it has no pixels (white space) or the atlas is full.
  bool AtlasGlyph(char32_t codePoint, Glyph& glyph);
  const std::shared_ptr<UiTexture>& Atlas();
  /// Bumped whenever glyphs are added to the atlas.
  uint64_t AtlasVersion() const { return atlas ? atlas->Version() : 0; }

 private:
  Glyph& Find(char32_t codePoint);

  TTF_Font* font;
  int pixelSize;
  float ascent = 0.0f;
  float lineSkip = 0.0f;
  std::array<Glyph, 128> ascii{};
  std::array<bool, 128> asciiKnown{};
  std::unordered_map<char32_t, Glyph> others;
  std::shared_ptr<UiTexture> atlas;
  int shelfX = 1;
  int shelfY = 1;  // from the top of the atlas, downwards
  int shelfHeight = 0;
  bool atlasFullReported = false;
};

/// A TrueType font file; each size used is opened on demand and kept.
class Font {
 public:
  /// Loads a font file; null (with one warning) when it cannot be opened.
  static std::shared_ptr<Font> Load(const std::string& path);
  /// The built-in default UI font (DejaVu Sans); loaded once and shared.
  static std::shared_ptr<Font> Default();
  static const char* DefaultFontPath();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Path() const { return path; }
  /// The font at a pixel size (at least 1); null if that size cannot be opened.
  FontSize* AtSize(int pixelSize);

 private:
  explicit Font(std::string path) : path(std::move(path)) {}
  std::string path;
  std::unordered_map<int, std::unique_ptr<FontSize>> sizes;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace platform
