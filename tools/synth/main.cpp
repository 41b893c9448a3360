// Writes the game's sound effects and music as WAV files.
//   qm_synth OUTPUT_DIR [NAME...]
// With no names it writes every clip; an unknown name is an error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/Clips.h"
#include "tools/synth/Synth.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [NAME...]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "synth: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<const synth::Clip*> wanted;
  for (int i = 2; i < argc; ++i) {
    const synth::Clip* found = nullptr;
    for (const synth::Clip& clip : synth::AllClips())
      if (clip.Name == argv[i]) found = &clip;
    if (found == nullptr) {
      std::fprintf(stderr, "synth: no recipe for a clip named \"%s\"\n", argv[i]);
      return 1;
    }
    wanted.push_back(found);
  }
  if (wanted.empty())
    for (const synth::Clip& clip : synth::AllClips()) wanted.push_back(&clip);

  for (const synth::Clip* clip : wanted)
    if (!synth::WriteWav((outDir / (clip->Name + ".wav")).string(), clip->Make())) return 1;
  return 0;
}
