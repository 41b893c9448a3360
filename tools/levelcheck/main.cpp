// Says how often each level can be won whatever order its holders come in.
//   qm_levelcheck [--shuffles N] [--min-best PERCENT] LEVEL_FILE...
// Prints one line per level; exits 1 when a level's best-order wins fall
// below PERCENT of its shuffles, 2 on a bad argument or a refused file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/LevelLoader.h"
#include "sorting/HolderManager.h"
#include "tools/levelcheck/LevelFairness.h"

namespace {

// Returns the exit code for a bad argument, so main can print and leave in one statement.
int Usage(const char* self) {
  std::fprintf(stderr, "usage: %s [--shuffles N] [--min-best PERCENT] LEVEL_FILE...\n", self);
  return 2;
}

// Accepts a whole decimal number within low and high, both included. "12x" fails because parsing
// stops before the end, and an empty text because it never starts. On failure `value` keeps what
// it had.
bool ParseInt(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int shuffles = 500;
  int minBest = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, with no value after it, skips this branch and ends in the usage
    // message through the leading dash.
    if (arg == "--shuffles" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 1, 1000000, shuffles)) return Usage(argv[0]);
    } else if (arg == "--min-best" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 0, 100, minBest)) return Usage(argv[0]);
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(argv[0]);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return Usage(argv[0]);

  // Takes the lane count from a default-constructed manager, so the check follows that default.
  const int lanes = quillmoor::HolderManager().numLanes;
  int status = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<quillmoor::LevelData> level = in ? quillmoor::LevelLoader::ParseLevel(text.str(), &error) : std::nullopt;
    // A refused file ends the run at once with 2, even if an earlier level had already set status
    // to 1.
    if (!level) {
      std::fprintf(stderr, "levelcheck: %s refused: %s\n", file.c_str(), in ? error.c_str() : "cannot be read");
      return 2;
    }
    const quillmoor::LevelFairness fairness = quillmoor::CheckLevelFairness(*level, shuffles, 1, lanes);
    // Multiplying both sides avoids the rounding of a division: at 90 percent of 500 shuffles, 450
    // wins pass and 449 fail. The largest product, 100 times 1000000, still fits an int.
    const bool enough = fairness.BestOrderWins * 100 >= minBest * fairness.Shuffles;
    std::printf("level %d (rope %d): best order wins %d/%d, fewest waiting wins %d/%d%s\n", level->levelNumber,
                level->ropeResilience, fairness.BestOrderWins, fairness.Shuffles, fairness.FewestWaitingWins,
                fairness.Shuffles, enough ? "" : "  <- below the minimum");
    // Stays 1 for the rest of the run, while later levels are still checked and printed.
    if (!enough) status = 1;
  }
  return status;
}
