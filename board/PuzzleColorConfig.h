#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "board/LevelData.h"

namespace quillmoor {

/// The palette: turns a PuzzleColor into the colour shown on screen. Loaded
/// from the resource "PuzzleColorConfig" (see LevelLoader.h).
class PuzzleColorConfig {
 public:
  struct Entry {
    /// The colour this entry was authored for. Lookups go by array position,
    /// not by this field.
    PuzzleColor puzzleColor = PuzzleColor::None;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  };

  /// Shown for a colour the palette does not have.
  static constexpr glm::vec4 MissingColor{1.0f, 0.0f, 1.0f, 1.0f};
  /// Entries of a newly created palette.
  static constexpr int DefaultEntryCount = 9;

  /// A new palette of DefaultEntryCount white entries for Color_0 onwards.
  PuzzleColorConfig();

  std::vector<Entry> entries;

  /// None is transparent black; colour v with 0 ≤ v < entries is entry v;
  /// anything else is MissingColor, with one warning per colour value.
  glm::vec4 GetColor(PuzzleColor puzzleColor) const;
  /// Color_0 .. Color_(entries − 1), in that order.
  std::vector<PuzzleColor> GetAllColors() const;

 private:
  // Colours already warned about, so a board full of them logs once.
  mutable std::vector<int32_t> warnedMissing;
};

}  // namespace quillmoor
