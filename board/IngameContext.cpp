/*
 * Clears the current-attempt pointer on destruction, so it cannot dangle, and resolves puzzle
 * colours through the palette.
 */
#include "board/IngameContext.h"

namespace quillmoor {

IngameContext::~IngameContext() { ClearCurrent(); }

glm::vec4 IngameContext::ColorOf(PuzzleColor color) const {
  const PuzzleColorConfig* palette = GetPalette();
  return palette ? palette->GetColor(color) : PuzzleColorConfig::MissingColor;
}

}  // namespace quillmoor
