#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace synth {

/// One clip the game plays, by the file name it is loaded under.
struct Clip {
  std::string Name;
  std::function<Buffer()> Make;
};

/// Every clip: the sixteen sound effects and the music loop.
const std::vector<Clip>& AllClips();

}  // namespace synth
