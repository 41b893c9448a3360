/*
 * Turns the command-line arguments into a HostOptions value, or into an error text when an
 * argument cannot be used. Flags are read from left to right into one struct that starts from its
 * defaults, so a repeated flag overwrites its earlier value and the first bad argument ends the
 * reading. Numbers go through a strict parse that takes the whole text or fails. The default data
 * folder comes from the environment and is used both for the options and for the help text.
 */
#include "app/HostOptions.h"

#include <charconv>
#include <cstdlib>

namespace quillmoor {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // The number has to fill the whole text: with "12x" the parse stops at the x, ptr differs from
  // end and the result is false, though out already holds 12. Empty text, a leading space or '+',
  // and a value too large for T fail through ec.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "WxH" with two whole numbers from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
  // The split is at the first x, so "540x960x2" leaves "960x2" for the height and is refused.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  if (!ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height)) return false;
  return width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

}  // namespace

std::string HostUsage() {
  return "usage: quillmoor [options]\n"
         "  --headless        run without a window (as fast as possible, 1/60 s frames)\n"
         "  --frames N        stop after N frames and exit 0\n"
         "  --seed S          seed the random source (replays a level attempt)\n"
         "  --size WxH        window size in pixels (default 540x960)\n"
         "  --scene NAME      start in the named scene (Showcase, Board, Sorting, Ingame)\n"
         "  --level N         the level the Board, Sorting and Ingame scenes show (default 1; Ingame:\n"
         "                    a test level, nothing recorded; without it Ingame plays the player's level)\n"
         "  --autoplay        the built-in player plays the level (Ingame scene); prints the result line\n"
         "  --record FILE     write every pointer event with its frame number to FILE\n"
         "  --replay FILE     feed the pointer events of a recording back (Ingame scene)\n"
         "  --screenshot PATH write a PNG of the last frame (with --frames N: frame N)\n"
         "  --data-dir DIR    where saves and the log go (default " +
         DefaultDataDir() +
         ")\n"
         "  --help            show this text\n";
}

std::string DefaultDataDir() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillmoor";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quillmoor";
  // With neither variable the folder is relative, so it depends on where the program is started.
  return ".quillmoor";
}

HostOptionsResult ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions o;
  o.DataDir = DefaultDataDir();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i onto it, so the loop does not
    // read it as a flag. `--frames -5` thus reaches the check for n < 0.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--help" || a == "-h") {
      o.Help = true;
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 0) return {std::nullopt, "--frames needs a whole number ≥ 0"};
      o.Frames = n;
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (!value(v) || !ParseNumber(v, s)) return {std::nullopt, "--seed needs a whole number"};
      o.Seed = s;
      // Lets main tell a seed that was typed from the default, since a replay brings its own seed
      // only when none was given.
      o.SeedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return {std::nullopt, "--data-dir needs a folder"};
      o.DataDir = v;
    } else if (a == "--size") {
      if (!value(v) || !ParseSize(v, o.Width, o.Height)) return {std::nullopt, "--size needs WxH, e.g. 1080x1920"};
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return {std::nullopt, "--screenshot needs a file path"};
      o.Screenshot = v;
    } else if (a == "--level") {
      if (!value(v) || !ParseNumber(v, o.Level) || o.Level < 1) return {std::nullopt, "--level needs a level number ≥ 1"};
      o.LevelGiven = true;
    } else if (a == "--autoplay") {
      o.Autoplay = true;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return {std::nullopt, "--record needs a file path"};
      o.RecordFile = v;
    } else if (a == "--replay") {
      if (!value(v) || v.empty()) return {std::nullopt, "--replay needs a file path"};
      o.ReplayFile = v;
    } else if (a == "--scene") {
      if (!value(v) || v.empty()) return {std::nullopt, "--scene needs a scene name"};
      o.Scene = v;
    } else {
      return {std::nullopt, "unknown option: " + a};
    }
  }
  // Checked after the loop, so the order of the two flags does not matter.
  if (o.Autoplay && !o.ReplayFile.empty()) return {std::nullopt, "--autoplay and --replay cannot be combined"};
  return {o, ""};
}

}  // namespace quillmoor
