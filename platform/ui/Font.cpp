/*
 * Opens TrueType files through SDL_ttf and turns glyphs into cells of a texture that text can
 * sample. A font keeps one FontSize for each pixel size asked for, and each of those keeps a
 * record per code point plus its own atlas. Find fills the advance in a record, and AtlasGlyph
 * later adds the cell to the same record, so asking for an advance rasterises nothing. Failures
 * are remembered as well as successes, for the library, a size or a glyph, so none of these is
 * retried.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {
namespace {
bool EnsureTtf() {
  static const bool ready = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    Log::Error(std::string("UI: SDL_ttf could not start: ") + TTF_GetError());
    return false;
  }();
  return ready;
}

// Big enough for the printable Latin range at the size, so labels rarely
// ever fill their atlas.
int AtlasSideFor(int pixelSize) {
  if (pixelSize <= 32) return 512;
  if (pixelSize <= 96) return 1024;
  return 2048;
}
}  // namespace

// Takes over the font handle, which the destructor closes; the metrics are read once here because
// the size never changes.
FontSize::FontSize(TTF_Font* f, int size) : font(f), pixelSize(size) {
  ascent = static_cast<float>(TTF_FontAscent(font));
  lineSkip = static_cast<float>(TTF_FontLineSkip(font));
}

FontSize::~FontSize() { TTF_CloseFont(font); }

// Returns the record for a code point, reading its advance on first request. A failed lookup
// leaves the advance at 0. The reference survives later insertions, since unordered_map does not
// move its elements.
Glyph& FontSize::Find(char32_t cp) {
  Glyph* g;
  bool known;
  if (cp < 128) {
    g = &ascii[cp];
    known = asciiKnown[cp];
    asciiKnown[cp] = true;
  } else {
    auto [it, inserted] = others.try_emplace(cp);
    g = &it->second;
    known = !inserted;
  }
  if (!known) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) == 0)
      g->Advance = static_cast<float>(advance);
  }
  return *g;
}

float FontSize::Advance(char32_t cp) { return Find(cp).Advance; }

const std::shared_ptr<UiTexture>& FontSize::Atlas() {
  if (!atlas) {
    const int side = AtlasSideFor(pixelSize);
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 0);
    // Only alpha is written per glyph later, so the colour is set to white here, including texels
    // that filtering may blend at glyph edges.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;  // white, alpha 0
    atlas = std::make_shared<UiTexture>(side, side, std::move(px));
  }
  return atlas;
}

bool FontSize::AtlasGlyph(char32_t cp, Glyph& out) {
  Glyph& g = Find(cp);
  if (!g.Rasterised) {
    g.Rasterised = true;  // even on failure: try each glyph once
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0x3000 || cp == 0xA0) {
      out = g;
      return false;
    }
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    // RGBA32 puts the bytes in R, G, B, A order on every platform, so alpha is byte 3 in the copy
    // below.
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (rgba && rgba->w > 0 && rgba->h > 0) {
      UiTexture& tex = *Atlas();
      const int side = tex.Width();
      // Glyphs fill a shelf left to right with one pixel between them; a full row starts a new
      // shelf below the tallest glyph on it.
      if (shelfX + rgba->w + 1 > side) {
        shelfX = 1;
        shelfY += shelfHeight + 1;
        shelfHeight = 0;
      }
      if (shelfY + rgba->h + 1 > side || rgba->w + 2 > side) {
        if (!atlasFullReported)
          Log::Warning("UI: the glyph atlas of size " + std::to_string(pixelSize) + " is full; some glyphs stay blank");
        atlasFullReported = true;
      } else {
        std::vector<uint8_t>& px = tex.EditPixels();
        SDL_LockSurface(rgba);
        for (int row = 0; row < rgba->h; ++row) {
          const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
          // With side 512, shelfY 1 and a glyph 30 high, row 0 lands in atlas row 510 and row 29
          // in row 481, which is also the y of AtlasRect.
          const int atlasRow = side - 1 - (shelfY + row);  // texture rows run bottom to top
          uint8_t* dst = px.data() + (static_cast<size_t>(atlasRow) * side + shelfX) * 4;
          for (int col = 0; col < rgba->w; ++col) dst[col * 4 + 3] = src[col * 4 + 3];
        }
        SDL_UnlockSurface(rgba);
        g.AtlasRect = {static_cast<float>(shelfX), static_cast<float>(side - shelfY - rgba->h),
                       static_cast<float>(rgba->w), static_cast<float>(rgba->h)};
        shelfX += rgba->w + 1;
        shelfHeight = std::max(shelfHeight, rgba->h);
      }
    }
    if (rgba) SDL_FreeSurface(rgba);
  }
  out = g;
  return g.AtlasRect.z > 0.0f;
}

const char* Font::DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::shared_ptr<Font> Font::Load(const std::string& path) {
  if (!EnsureTtf()) return nullptr;
  // Open once to prove the file is a font; sizes open lazily later.
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 12);
  if (!probe) {
    Log::Warning("UI: cannot open font '" + path + "': " + TTF_GetError());
    return nullptr;
  }
  TTF_CloseFont(probe);
  return std::shared_ptr<Font>(new Font(path));
}

std::shared_ptr<Font> Font::Default() {
  static const std::shared_ptr<Font> font = [] {
    if (auto packaged = Resources::FindFile("fonts/DejaVuSans.ttf")) return Load(*packaged);
    return Load(DefaultFontPath());
  }();
  return font;
}

Font::~Font() = default;

FontSize* Font::AtSize(int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  auto it = sizes.find(pixelSize);
  if (it != sizes.end()) return it->second.get();
  TTF_Font* opened = TTF_OpenFont(path.c_str(), pixelSize);
  if (!opened) {
    Log::Warning("UI: cannot open font '" + path + "' at size " + std::to_string(pixelSize));
    // The null entry makes later calls for this size return at once, without another open or
    // warning.
    sizes[pixelSize] = nullptr;
    return nullptr;
  }
  // Layout adds plain advances, so the rasteriser must not kern either.
  TTF_SetFontKerning(opened, 0);
  auto& slot = sizes[pixelSize];
  slot = std::make_unique<FontSize>(opened, pixelSize);
  return slot.get();
}

}  // namespace platform
