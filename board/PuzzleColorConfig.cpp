/*
 * Maps colour values to the screen colours of the palette by position in the entries array, and
 * keeps a small record of the values it has already complained about.
 */
#include "board/PuzzleColorConfig.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace quillmoor {

PuzzleColorConfig::PuzzleColorConfig() {
  entries.resize(DefaultEntryCount);
  for (int i = 0; i < DefaultEntryCount; ++i) entries[static_cast<size_t>(i)].puzzleColor = static_cast<PuzzleColor>(i);
}

glm::vec4 PuzzleColorConfig::GetColor(PuzzleColor puzzleColor) const {
  const auto value = static_cast<int32_t>(puzzleColor);
  // None is tested ahead of the range check, so an empty colour gives transparent black without a
  // warning.
  if (puzzleColor == PuzzleColor::None) return glm::vec4(0.0f);
  if (value >= 0 && static_cast<size_t>(value) < entries.size()) return entries[static_cast<size_t>(value)].color;
  // With nine entries, value 9 fails the range check above and lands here, as does a negative
  // value. The list is mutable so that this const lookup can remember it.
  if (std::find(warnedMissing.begin(), warnedMissing.end(), value) == warnedMissing.end()) {
    warnedMissing.push_back(value);
    platform::Log::Warning("PuzzleColorConfig: colour " + std::to_string(value) + " is past the palette's " +
                           std::to_string(entries.size()) + " entries; shown as magenta");
  }
  return MissingColor;
}

std::vector<PuzzleColor> PuzzleColorConfig::GetAllColors() const {
  std::vector<PuzzleColor> colors;
  colors.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) colors.push_back(static_cast<PuzzleColor>(i));
  return colors;
}

}  // namespace quillmoor
