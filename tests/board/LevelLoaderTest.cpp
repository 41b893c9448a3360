/*
 * Checks that level and palette JSON becomes usable game data, that broken data is refused with
 * the path of the offending field, and that what is written reads back to the same text. Most
 * parser tests start from one small valid document, change it, dump it to text and hand that text
 * to the loader, so reading starts from text as it does for a file. The file tests point the
 * resource roots at a temporary folder and watch the log for refusals. The last test loads the
 * real first levels and the real palette, and relies on the roots having been put back by then.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "board/LevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/json/Json.h"

namespace quillmoor {
namespace {

using platform::JsonValue;
using platform::LogCapture;
using platform::LogLevel;

// A 3 × 3 board with a hole in the middle and one layer of two pieces.
JsonValue SmallLevel() {
  // The fifth tile flag, index 4, is the false one: in a grid 3 wide it is cell (1, 1). Piece 1
  // covers (0, 0) and (1, 0), and piece 2 covers (2, 2). Other tests reach into this document by
  // index and expect messages built from these numbers, so a change here has to be carried through
  // to them.
  return platform::ParseJson(R"({
    "levelNumber": 4,
    "gridData": {"width": 3, "height": 3,
                 "tiles": [true, true, true, true, false, true, true, true, true]},
    "balloonLayers": [{"layerIndex": 0, "balloons": [
      {"balloonID": 1, "color": 4, "positions": [{"x": 0, "y": 0}, {"x": 1, "y": 0}],
       "cellStates": [{"position": {"x": 1, "y": 0}, "state": 2, "decayTime": 12.5}]},
      {"balloonID": 2, "color": 0, "positions": [{"x": 2, "y": 2}], "cellStates": []}]}],
    "powerUps": [{"powerUpType": 3, "cost": 30, "unlockLevel": 4}],
    "ropeResilience": 60,
    "totalLevelTime": 120.0,
    "backgroundTopColor": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}
  })").Value.value();
}

// Enumerations are stored as plain numbers. In the sample, colour 4 must come back as Color_4,
// state 2 as Decay and power-up 3 as Hammer, so renumbering an enumeration changes the meaning of
// existing level files and fails here.
TEST(LevelLoaderTest, ReadsFieldsAndEnumerationsByValue) {
  std::string error;
  auto level = LevelLoader::ParseLevel(platform::DumpJson(SmallLevel()), &error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->levelNumber, 4);
  ASSERT_TRUE(level->IsGridInitialized());
  // The hole and an ordinary tile of the same row are both asked for, so a grid read as all on or
  // all off fails one of the two checks.
  EXPECT_FALSE(level->gridData->IsEnabled(1, 1));
  EXPECT_TRUE(level->gridData->IsEnabled(2, 1));
  const BalloonData* piece = level->GetBalloonAtPosition(0, {1, 0});
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->color, PuzzleColor::Color_4);
  EXPECT_EQ(piece->GetCellState({1, 0}), CellState::Decay);
  EXPECT_FLOAT_EQ(piece->GetCellDecayTime({1, 0}), 12.5f);
  ASSERT_NE(level->GetPowerUpData(PowerUpType::Hammer), nullptr);
  EXPECT_EQ(level->GetPowerUpData(PowerUpType::Hammer)->cost, 30);
  EXPECT_EQ(level->ropeResilience, 60);
  EXPECT_FLOAT_EQ(level->backgroundTopColor.b, 0.25f);
  // Members left out keep the defaults of a new level.
  EXPECT_FLOAT_EQ(level->threeStarPercent, 90.0f);
  EXPECT_FLOAT_EQ(level->backgroundBottomColor.r, 0.5f);
  EXPECT_EQ(level->stateProbability.noneWeight, 100);
}

TEST(LevelLoaderTest, WrittenLevelReadsBackTheSame) {
  auto level = LevelLoader::ParseLevel(platform::DumpJson(SmallLevel()));
  ASSERT_TRUE(level);
  // Neither 33.3 nor 0.1 has an exact binary form. Widened to double, the float 0.1 would print as
  // 0.10000000149011612, which is what the text search below guards against.
  level->oneStarPercent = 33.3f;
  level->stateProbability.maxDecayTime = 0.1f;
  const std::string text = LevelLoader::WriteLevel(*level);
  // The closing brace in the searched text matters: it proves that no digits follow 0.1, and it
  // also fixes maxDecayTime as the last member written in its object.
  EXPECT_NE(text.find("\"maxDecayTime\":0.1}"), std::string::npos) << "floats written in their shortest form";
  auto again = LevelLoader::ParseLevel(text);
  ASSERT_TRUE(again);
  // Comparing the two texts covers each field the writer puts out without needing an equality
  // operator on the level type.
  EXPECT_EQ(LevelLoader::WriteLevel(*again), text);
}

// Some odd values are repaired instead of refused. A rope resilience of 250 is cut to 100, and a
// layer labelled 6 is renumbered to its place in the array, 0. The document gives no
// twoStarPercent, and with one star at 70 the two-star threshold must not lie below it, so 70 is
// expected there.
TEST(LevelLoaderTest, ReadingNormalisesTheLevel) {
  JsonValue doc = SmallLevel();
  doc["ropeResilience"] = 250;
  doc["oneStarPercent"] = 70.0;
  doc["balloonLayers"][0]["layerIndex"] = 6;
  auto level = LevelLoader::ParseLevel(platform::DumpJson(doc));
  ASSERT_TRUE(level);
  EXPECT_EQ(level->ropeResilience, 100);
  EXPECT_FLOAT_EQ(level->twoStarPercent, 70.0f);
  EXPECT_EQ(level->balloonLayers[0].layerIndex, 0);
}

TEST(LevelLoaderTest, RefusesBrokenLevelsNamingTheField) {
  struct Case {
    const char* what;
    // Edits the test's own fresh copy of the sample level, so each case carries a single fault and
    // cases cannot affect one another.
    std::function<void(JsonValue&)> breakIt;
    const char* expected;  // the start of the error
  };
  // Expected texts follow from the sample's numbers. Removing one of nine tiles leaves 8 entries,
  // and moving piece 2 from (2, 2) to x = 3 gives cell (3, 2). The height 3.0 is refused although
  // its value is whole, because an integer must be written as one. Unknown members are refused
  // too, so a misspelt name cannot silently fall back to a default. List positions in a path count
  // from 0, which makes balloons[1] the piece with id 2.
  const std::vector<Case> cases = {
      {"not an object", [](JsonValue& d) { d = JsonValue::array(); }, "level: expected object, found array"},
      {"no grid", [](JsonValue& d) { d.erase("gridData"); }, "gridData: missing"},
      {"tiles short", [](JsonValue& d) { d["gridData"]["tiles"].erase(0); },
       "gridData.tiles: 8 entries, expected width × height = 9"},
      {"tile not bool", [](JsonValue& d) { d["gridData"]["tiles"][3] = 1; },
       "gridData.tiles[3]: expected boolean, found integer"},
      {"side too small", [](JsonValue& d) { d["gridData"]["width"] = 2; }, "gridData.width: 2 is outside 3..50"},
      {"side fractional", [](JsonValue& d) { d["gridData"]["height"] = 3.0; },
       "gridData.height: expected integer, found fractional"},
      {"piece without cells", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["positions"] = JsonValue::array(); },
       "balloonLayers[0].balloons[1].positions: a piece needs at least one cell"},
      {"piece without positions", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1].erase("positions"); },
       "balloonLayers[0].balloons[1].positions: missing"},
      {"cell outside", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["positions"][0]["x"] = 3; },
       "balloonLayers[0].balloons[1].positions[0]: cell (3, 2) is outside the grid"},
      {"cell on a hole", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["positions"][0] = {{"x", 1}, {"y", 1}}; },
       "balloonLayers[0].balloons[1].positions[0]: cell (1, 1) is not a board tile"},
      {"pieces overlap", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["positions"][0] = {{"x", 0}, {"y", 0}}; },
       "balloonLayers[0].balloons[1].positions: cell (0, 0) is covered by another piece"},
      {"id repeated", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["balloonID"] = 1; },
       "balloonLayers[0].balloons[1].balloonID: 1 is used by another piece"},
      {"unknown colour", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["color"] = 23; },
       "balloonLayers[0].balloons[0].color: unknown value 23 (expected 0..22)"},
      {"piece of no colour", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["color"] = -1; },
       "balloonLayers[0].balloons[0].color: unknown value -1"},
      {"unknown state", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["cellStates"][0]["state"] = 5; },
       "balloonLayers[0].balloons[0].cellStates[0].state: unknown value 5 (expected 0..2)"},
      {"state of another cell",
       [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["cellStates"][0]["position"]["y"] = 2; },
       "balloonLayers[0].balloons[0].cellStates[0].position: not a cell of this piece"},
      {"unknown power-up", [](JsonValue& d) { d["powerUps"][0]["powerUpType"] = 9; },
       "powerUps[0].powerUpType: unknown value 9 (expected 0..4)"},
      {"integer as text", [](JsonValue& d) { d["ropeResilience"] = "50"; },
       "ropeResilience: expected integer, found string"},
      {"layers not a list", [](JsonValue& d) { d["balloonLayers"] = JsonValue::object(); },
       "balloonLayers: expected array, found object"},
      {"no timer", [](JsonValue& d) { d["totalLevelTime"] = 0; }, "totalLevelTime: the level timer must be longer"},
      // The clocks count float seconds and show whole ones as int; much past a
      // day a timer stops moving, and far past it the shown time overflows.
      {"timer past a day", [](JsonValue& d) { d["totalLevelTime"] = 86400.01; },
       "totalLevelTime: longer than 86400 s"},
      {"decay past a day", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["cellStates"][0]["decayTime"] = 1e10; },
       "balloonLayers[0].balloons[0].cellStates[0].decayTime: longer than 86400 s"},
      {"no id left for a new piece",
       [](JsonValue& d) { d["balloonLayers"][0]["balloons"][1]["balloonID"] = 2147483647; },
       "balloonLayers[0].balloons[1].balloonID: 2147483647 leaves no id for a new piece"},
      {"colour without alpha", [](JsonValue& d) { d["backgroundTopColor"].erase("a"); }, "backgroundTopColor.a: missing"},
      {"misspelt member", [](JsonValue& d) { d["balloonLayer"] = JsonValue::array(); }, "balloonLayer: unknown field"},
      {"misspelt nested member", [](JsonValue& d) { d["balloonLayers"][0]["balloons"][0]["cellState"] = JsonValue::array(); },
       "balloonLayers[0].balloons[0].cellState: unknown field"},
      {"weight as text", [](JsonValue& d) { d["stateProbability"] = {{"frozenWeight", "x"}}; },
       "stateProbability.frozenWeight: expected integer, found string"},
  };
  for (const Case& c : cases) {
    JsonValue doc = SmallLevel();
    c.breakIt(doc);
    std::string error;
    EXPECT_FALSE(LevelLoader::ParseLevel(platform::DumpJson(doc), &error)) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Expected texts may therefore stop early, as "gridData.width: 2 is outside 3..50" would
    // still match if more words followed.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": got \"" << error << "\"";
  }
  // Text cut off in the middle of an object fails before there are any fields to name, so the
  // error speaks of the JSON itself.
  std::string error;
  EXPECT_FALSE(LevelLoader::ParseLevel("{\"gridData\": ", &error));
  EXPECT_EQ(error.rfind("not valid JSON", 0), 0u) << error;
}

// The accepted side of the limits refused above: 86400 s is still allowed where 86400.01 is not,
// and id 2147483646 is allowed because the next id, 2147483647, still fits a signed 32-bit
// integer.
TEST(LevelLoaderTest, AcceptsTheLongestTimersAndTheLastFreeId) {
  JsonValue doc = SmallLevel();
  doc["totalLevelTime"] = 86400.0;
  doc["balloonLayers"][0]["balloons"][0]["cellStates"][0]["decayTime"] = 86400.0;
  doc["balloonLayers"][0]["balloons"][1]["balloonID"] = 2147483646;
  std::string error;
  auto level = LevelLoader::ParseLevel(platform::DumpJson(doc), &error);
  ASSERT_TRUE(level) << error;
  EXPECT_FLOAT_EQ(level->totalLevelTime, LevelData::MaxTimerSeconds);
  EXPECT_FLOAT_EQ(level->GetBalloonAtPosition(0, {1, 0})->GetCellDecayTime({1, 0}), LevelData::MaxTimerSeconds);
  EXPECT_EQ(level->GetNextBalloonID(), 2147483647);
}

// Asset roots pointing at a scratch folder, restored afterwards.
class LevelFilesTest : public ::testing::Test {
 protected:
  // The old roots have to be read before they are replaced, or TearDown would have nothing to go
  // back to. The process id in the folder name keeps test processes running side by side out of
  // each other's files.
  void SetUp() override {
    saved = platform::Resources::Roots();
    root = std::filesystem::temp_directory_path() / ("qm_levels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Levels");
    platform::Resources::SetRoots({root.string()});
  }
  void TearDown() override {
    platform::Resources::SetRoots(saved);
    std::filesystem::remove_all(root);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next line loads it. A stream creates no folders, which is why SetUp makes Levels first.
  void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }
  // Adds each comparison as 0 or 1 and leaves warnings out, which lets a test tell a refusal from
  // a lesser message.
  static int Errors(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.Level == LogLevel::Error;
    return n;
  }
  std::vector<std::string> saved;
  std::filesystem::path root;
};

TEST_F(LevelFilesTest, LoadsByResourceName) {
  EXPECT_EQ(LevelLoader::LevelResourceName(12), "Levels/Level_12");
  // The file is numbered 12 while the level inside says 4, so the checks below can tell which of
  // the two numbers picks the level.
  Write("Levels/Level_12.json", platform::DumpJson(SmallLevel()));
  auto level = LevelLoader::LoadLevel(12);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->levelNumber, 4) << "the file's own label does not choose the level";
  EXPECT_EQ(LevelLoader::LoadLevel(12), level) << "loaded once, then shared";
}

TEST_F(LevelFilesTest, BrokenFileGivesNoLevelAndOneErrorNamingFileAndField) {
  JsonValue doc = SmallLevel();
  // A tenth flag for a board of 3 × 3 = 9 cells, the opposite fault to the short list in the
  // refusal table.
  doc["gridData"]["tiles"].push_back(true);
  Write("Levels/Level_9.json", platform::DumpJson(doc));
  LogCapture log;
  EXPECT_EQ(LevelLoader::LoadLevel(9), nullptr);
  EXPECT_EQ(Errors(log), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Level file Levels/Level_9.json refused: gridData.tiles: 10 entries"));

  // Without this the error from level 9 would still be counted in the check for level 10.
  log.Clear();
  EXPECT_EQ(LevelLoader::LoadLevel(10), nullptr) << "missing file";
  EXPECT_EQ(Errors(log), 0) << "a missing level is the resource layer's warning, not a refusal";
}

TEST_F(LevelFilesTest, BrokenPaletteIsRefused) {
  Write("PuzzleColorConfig.json", R"({"entries": [{"puzzleColor": 0, "color": {"r": 1, "g": 0, "b": "x", "a": 1}}]})");
  LogCapture log;
  EXPECT_EQ(LevelLoader::LoadPalette(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Palette file PuzzleColorConfig.json refused: entries[0].color.b: expected a number"));
}

TEST(PuzzleColorConfigTest, LookupByArrayPositionWithMagentaPastTheEnd) {
  PuzzleColorConfig palette;
  ASSERT_EQ(palette.entries.size(), 9u);
  palette.entries[2].color = {0.1f, 0.2f, 0.3f, 1.0f};
  palette.entries[2].puzzleColor = PuzzleColor::Color_7;  // not consulted
  EXPECT_EQ(palette.GetColor(PuzzleColor::Color_2), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
  // No colour at all is a valid question with a fully transparent answer, unlike a colour past the
  // end of the palette.
  EXPECT_EQ(palette.GetColor(PuzzleColor::None), glm::vec4(0.0f));
  LogCapture log;
  EXPECT_EQ(palette.GetColor(PuzzleColor::Color_12), glm::vec4(1, 0, 1, 1));
  EXPECT_EQ(palette.GetColor(PuzzleColor::Color_12), glm::vec4(1, 0, 1, 1));
  // Value 40 lies beyond the 0..22 range that level files accept, so the lookup must also cope
  // with a number that matches no colour.
  EXPECT_EQ(palette.GetColor(static_cast<PuzzleColor>(40)), glm::vec4(1, 0, 1, 1));
  // Three lookups failed but they concern two colours, Color_12 asked twice and 40 once, hence two
  // lines.
  ASSERT_EQ(log.Lines().size(), 2u) << "one warning per missing colour, not per lookup";
  EXPECT_EQ(log.Lines()[0].Level, LogLevel::Warning);
  // Nine entries stand for Color_0 to Color_8.
  EXPECT_EQ(palette.GetAllColors().size(), 9u);
  EXPECT_EQ(palette.GetAllColors().back(), PuzzleColor::Color_8);
}

TEST(PuzzleColorConfigTest, WrittenPaletteReadsBack) {
  PuzzleColorConfig palette;
  palette.entries[1].color = {0.25f, 0.5f, 0.75f, 1.0f};
  auto again = LevelLoader::ParsePalette(LevelLoader::WritePalette(palette));
  ASSERT_TRUE(again);
  EXPECT_EQ(LevelLoader::WritePalette(*again), LevelLoader::WritePalette(palette));
}

// Every cell of the piece reachable from its first through neighbouring cells.
bool IsOneShape(const BalloonData& piece) {
  BalloonData reached(0, piece.color);
  // Needs a piece with at least one cell; the loader refuses pieces without any.
  reached.positions.push_back(piece.positions.front());
  // Cells may be listed in any order, so one pass is not enough. For (0,0), (2,0), (1,0) the first
  // pass skips (2,0) and adds (1,0), the second adds (2,0), and the third adds nothing and ends
  // the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (GridPosition p : piece.positions)
      if (!reached.ContainsPosition(p) && reached.IsAdjacentToAny(p)) {
        reached.positions.push_back(p);
        grew = true;
      }
  }
  return reached.Size() == piece.Size();
}

// The shipped first levels: they load, their pieces are connected shapes in
// colours the palette has, and each brings in its mechanic.
TEST(ShippedLevelsTest, FirstLevelsArePlayableInOrder) {
  // Loaded levels are shared between calls, so results kept from earlier tests are dropped before
  // the shipped ones are read.
  platform::Resources::ClearCache();
  auto palette = LevelLoader::LoadPalette();
  ASSERT_TRUE(palette);
  // A newly made palette has nine entries, so twelve cannot come from the defaults.
  EXPECT_GE(palette->entries.size(), 12u);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    auto level = LevelLoader::LoadLevel(n);
    ASSERT_TRUE(level);
    int frozen = 0, decaying = 0, holes = 0;
    for (bool tile : level->gridData->tiles) holes += !tile;
    for (const BalloonData& piece : level->GetAllBalloons()) {
      // Palette lookup goes by position, so a colour needs an entry at its own number. The cast
      // turns a negative colour into a huge one, which fails as well.
      EXPECT_LT(static_cast<size_t>(piece.color), palette->entries.size());
      EXPECT_TRUE(IsOneShape(piece)) << "piece " << piece.balloonID;
      for (const BalloonCellState& s : piece.cellStates) {
        frozen += s.state == CellState::Frozen;
        decaying += s.state == CellState::Decay;
      }
    }
    // A tool counts when the level lists it and its unlock level has been reached: an unlock level
    // of 4 is open on levels 4 and 5 but not on 3.
    const auto tool = [&](PowerUpType t) {
      const PowerUpData* p = level->GetPowerUpData(t);
      return p && p->unlockLevel <= n;
    };
    switch (n) {
      case 1: EXPECT_EQ(level->balloonLayers.size(), 1u); break;
      case 2: EXPECT_GE(level->balloonLayers.size(), 2u); break;
      case 3: EXPECT_GE(holes, 2); break;
      case 4: EXPECT_GE(frozen, 1); EXPECT_TRUE(tool(PowerUpType::Hammer)) << "a frozen block needs the hammer"; break;
      case 5: EXPECT_GE(decaying, 1); EXPECT_TRUE(tool(PowerUpType::Cooler)) << "a decaying block needs the cooler"; break;
    }
    // Levels 1 to 3 must hold no frozen or decaying blocks, as the tools against them are checked
    // from level 4 on.
    if (n < 4) {
      EXPECT_EQ(frozen + decaying, 0);
    }
  }
}

}  // namespace
}  // namespace quillmoor
