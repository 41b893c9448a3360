#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

/// Options of the desktop host. The game itself takes no options; these only
/// tell the host how to run it (window or headless, how long, where saves go).
struct HostOptions {
  bool Headless = false;
  /// Stop after this many frames and exit 0; none: run until closed.
  std::optional<int64_t> Frames;
  uint64_t Seed = 0x5eed;
  bool SeedGiven = false;
  std::string DataDir;
  bool Help = false;
  /// Window (or off-screen picture) size in pixels; portrait by default.
  int Width = 540;
  int Height = 960;
  /// Where to write a PNG of the last frame; empty: no screenshot.
  std::string Screenshot;
  /// The scene to start in; empty: the host's default scene.
  std::string Scene;
  /// The level the board scene shows, from 1. Given on the command line,
  /// the play scene plays it as a test level (nothing is recorded).
  int Level = 1;
  bool LevelGiven = false;
  /// The built-in player plays the level (in the window, or headless).
  bool Autoplay = false;
  /// Where to write every pointer event with its frame; empty: nowhere.
  std::string RecordFile;
  /// A recording whose pointer events are fed back; empty: none.
  std::string ReplayFile;
};

/// The outcome of reading the command line: the options, or the error text.
struct HostOptionsResult {
  std::optional<HostOptions> Options;
  std::string Error;
};

/// Reads the flags after the program name.
HostOptionsResult ParseHostOptions(const std::vector<std::string>& args);
/// The default data folder: $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
std::string DefaultDataDir();
std::string HostUsage();

}  // namespace quillmoor
