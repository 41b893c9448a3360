/*
 * Turns JSON text into levels and palettes and back, refusing text that fails its checks.
 * ParseLevel passes the parsed document to ReadLevel, which reads the grid first because pieces
 * are checked against it, then layers, power-ups and settings; normalising comes last. The reading
 * steps share one Reader: a step that returns false has recorded a fault there, and its callers
 * hand the false straight up. The registered loaders fetch the text by resource name, log a
 * refusal and return null. LoadLevel and LoadPalette make sure those loaders are registered before
 * asking Resources.
 */
#include "board/LevelLoader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/json/Json.h"
#include "platform/json/JsonRecord.h"

namespace quillmoor::LevelLoader {

using platform::JsonKind;
using platform::JsonValue;

namespace {

// An empty path stands for the document root, so a root field is reported as "gridData" and not
// ".gridData".
std::string Join(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}
std::string At(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Reads members of one document, remembering the first fault with the path
// of the member that caused it ("balloonLayers[1].balloons[0].color").
class Reader {
 public:
  // Empty until something fails; Fail relies on this to tell whether a fault is already recorded.
  std::string error;

  // Returns false in every case so that a check can end with "return Fail(...)". A later call from
  // an outer step cannot replace the more exact message recorded first.
  bool Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path + ": " + what;
    return false;
  }

  // The member, or null when absent or JSON null (both mean "not given").
  static const JsonValue* Find(const JsonValue& object, std::string_view name) {
    const JsonValue* member = platform::FindMember(object, name);
    return member && !member->is_null() ? member : nullptr;
  }

  // The fault is recorded here, so a caller that gets null only has to return false. An explicit
  // JSON null is reported as missing too.
  const JsonValue* Require(const JsonValue& object, const std::string& path, std::string_view name) {
    const JsonValue* member = Find(object, name);
    if (!member) Fail(Join(path, name), "missing");
    return member;
  }

  // An object of the expected fields only: a misspelt member would otherwise
  // leave its field at the default without a word (an empty layer list, no
  // cell states) and the level would load wrong.
  bool Object(const JsonValue& value, const std::string& path, std::initializer_list<std::string_view> fields) {
    // Only the names of the members present are checked. A required field that is absent passes
    // here and is caught later by Require.
    if (!Kind(value, path, JsonKind::Object)) return false;
    for (const auto& [name, member] : value.items())
      if (std::find(fields.begin(), fields.end(), name) == fields.end())
        return Fail(Join(path, name), "unknown field");
    return true;
  }

  bool Kind(const JsonValue& value, const std::string& path, JsonKind kind) {
    if (platform::KindOf(value) == kind) return true;
    return Fail(path, std::string("expected ") + platform::KindName(kind) + ", found " +
                          platform::KindName(platform::KindOf(value)));
  }

  bool Int(const JsonValue& value, const std::string& path, int32_t& out) {
    // The kind is tested before the range so that a string and an integer too large for int32_t
    // get different messages.
    if (!Kind(value, path, JsonKind::Integer)) return false;
    if (!platform::TryGetInt32(value, out)) return Fail(path, "integer out of range");
    return true;
  }

  bool Float(const JsonValue& value, const std::string& path, float& out) {
    double d = 0.0;
    if (!platform::TryGetDouble(value, d)) return Fail(path, std::string("expected a number, found ") +
                                                                 platform::KindName(platform::KindOf(value)));
    // The range is tested on the double, before narrowing. The largest float is about 3.4e38, so
    // 1e39 is refused here and the cast below cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return Fail(path, "number out of range");
    out = static_cast<float>(d);
    return true;
  }

  // Optional members keep the record's default when absent.
  bool OptInt(const JsonValue& object, const std::string& path, std::string_view name, int32_t& out) {
    // An absent member counts as success and leaves out untouched, so the caller must have put the
    // default there. Only a member that is present can fail, by its kind or its range.
    const JsonValue* m = Find(object, name);
    return !m || Int(*m, Join(path, name), out);
  }
  bool OptFloat(const JsonValue& object, const std::string& path, std::string_view name, float& out) {
    const JsonValue* m = Find(object, name);
    return !m || Float(*m, Join(path, name), out);
  }
  bool ReqInt(const JsonValue& object, const std::string& path, std::string_view name, int32_t& out) {
    const JsonValue* m = Require(object, path, name);
    return m && Int(*m, Join(path, name), out);
  }

  // Reads an enumeration stored as an integer. Both bounds are inclusive and are tested before the
  // cast, because static_cast would accept a number that names no enumerator: with 0..2, a 3 fails
  // and out keeps its value. Only the ends are compared, so the caller's range must have no gaps.
  template <class Enum>
  bool EnumValue(const JsonValue& value, const std::string& path, int32_t low, int32_t high, Enum& out) {
    int32_t raw = 0;
    if (!Int(value, path, raw)) return false;
    if (raw < low || raw > high)
      return Fail(path, "unknown value " + std::to_string(raw) + " (expected " + std::to_string(low) + ".." +
                            std::to_string(high) + ")");
    out = static_cast<Enum>(raw);
    return true;
  }

  // All four components are required. They are gathered in a local and copied out together, so a
  // colour with a faulty "b" leaves the target's default whole. Components are limited only by
  // Float, not to 0..1.
  bool Colour(const JsonValue& value, const std::string& path, glm::vec4& out) {
    if (!Object(value, path, {"r", "g", "b", "a"})) return false;
    glm::vec4 c;
    static constexpr std::string_view names[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
      const JsonValue* m = Require(value, path, names[i]);
      if (!m || !Float(*m, Join(path, names[i]), c[i])) return false;
    }
    out = c;
    return true;
  }

  bool Position(const JsonValue& value, const std::string& path, GridPosition& out) {
    if (!Object(value, path, {"x", "y"})) return false;
    // The x may already be written when y fails, so callers read into a local record and drop it
    // on failure.
    return ReqInt(value, path, "x", out.x) && ReqInt(value, path, "y", out.y);
  }

  // Calls read(element, path) for each element of an optional array member.
  template <class F>
  bool Array(const JsonValue& object, const std::string& path, std::string_view name, bool required, F&& read) {
    // Find is silent about an absent array, while Require records it as a fault; the flag picks
    // between them.
    const JsonValue* m = required ? Require(object, path, name) : Find(object, name);
    // An absent optional array is a success with no elements read. For a required one, Require has
    // already recorded the fault.
    if (!m) return !required;
    const std::string here = Join(path, name);
    if (!Kind(*m, here, JsonKind::Array)) return false;
    // Stops at the first element that read refuses. No message is added here, so the callback must
    // have called Fail itself. An empty array succeeds without a single call; a caller that needs
    // elements has to test for that afterwards.
    for (size_t i = 0; i < m->size(); ++i)
      if (!read((*m)[i], At(here, i))) return false;
    return true;
  }
};

// The cast gives whole seconds; std::to_string on a floating-point value would print six decimals.
std::string LongerThanAnyClock() {
  return "longer than " + std::to_string(static_cast<int>(LevelData::MaxTimerSeconds)) + " s (one day)";
}

// Builds the grid in a local and moves it out at the end, so a refused grid leaves the caller's
// one unchanged.
bool ReadGrid(Reader& r, const JsonValue& value, const std::string& path, GridData& grid) {
  if (!r.Object(value, path, {"width", "height", "tiles"})) return false;
  int32_t width = 0, height = 0;
  if (!r.ReqInt(value, path, "width", width) || !r.ReqInt(value, path, "height", height)) return false;
  // Sides outside the range would be clamped by normalisation without
  // resizing the tiles, leaving a board whose cells do not match its flags.
  for (auto [name, side] : {std::pair{"width", width}, std::pair{"height", height}})
    if (side < GridData::MIN_SIZE || side > GridData::MAX_SIZE)
      return r.Fail(Join(path, name), std::to_string(side) + " is outside " + std::to_string(GridData::MIN_SIZE) +
                                          ".." + std::to_string(GridData::MAX_SIZE));
  // Constructed only after both sides are known to be in range. The loop below writes tiles by
  // index, so it relies on this constructor giving width × height entries.
  GridData result(width, height);
  const JsonValue* tiles = r.Require(value, path, "tiles");
  const std::string tilesPath = Join(path, "tiles");
  if (!tiles || !r.Kind(*tiles, tilesPath, JsonKind::Array)) return false;
  // The count must match exactly, since tiles carry no coordinates of their own: a width of 6 and
  // a height of 5 need 30 entries, and 29 or 31 are refused.
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (tiles->size() != expected)
    return r.Fail(tilesPath, std::to_string(tiles->size()) + " entries, expected width × height = " +
                                 std::to_string(expected));
  for (size_t i = 0; i < expected; ++i) {
    // Only true and false are accepted; a 0 or 1 is refused with the index of its entry.
    if (!r.Kind((*tiles)[i], At(tilesPath, i), JsonKind::Bool)) return false;
    result.tiles[i] = (*tiles)[i].get<bool>();
  }
  grid = std::move(result);
  return true;
}

// Checks one cell state on its own. Whether the position belongs to the piece and is not repeated
// is for ReadPiece to decide, as it knows the other cells.
bool ReadCellState(Reader& r, const JsonValue& value, const std::string& path, BalloonCellState& out) {
  if (!r.Object(value, path, {"position", "state", "decayTime"})) return false;
  BalloonCellState entry;
  const JsonValue* pos = r.Require(value, path, "position");
  if (!pos || !r.Position(*pos, Join(path, "position"), entry.position)) return false;
  const JsonValue* state = r.Require(value, path, "state");
  // The accepted values are 0, 1 and 2. A new cell state needs this upper bound raised, or levels
  // that use it are refused.
  if (!state || !r.EnumValue(*state, Join(path, "state"), 0, 2, entry.state)) return false;
  if (!r.OptFloat(value, path, "decayTime", entry.decayTime)) return false;
  // Tested on the record, after the optional read, so a default left by an absent member has to
  // pass as well.
  if (entry.decayTime > LevelData::MaxTimerSeconds) return r.Fail(Join(path, "decayTime"), LongerThanAnyClock());
  out = entry;
  return true;
}

// Needs a grid that has been fully read, since each cell is looked up in it. Positions are read
// before cell states because a state is valid only for a cell the piece already has. Clashes with
// other pieces are left to ReadLevel.
bool ReadPiece(Reader& r, const JsonValue& value, const std::string& path, const GridData& grid, BalloonData& out) {
  if (!r.Object(value, path, {"balloonID", "color", "positions", "cellStates"})) return false;
  BalloonData piece;
  if (!r.ReqInt(value, path, "balloonID", piece.balloonID)) return false;
  // The editor numbers a new piece one past the largest id.
  if (piece.balloonID == std::numeric_limits<int32_t>::max())
    return r.Fail(Join(path, "balloonID"), std::to_string(piece.balloonID) + " leaves no id for a new piece");
  const JsonValue* color = r.Require(value, path, "color");
  // A piece needs a real colour: balloons of no colour would never find a holder.
  if (!color || !r.EnumValue(*color, Join(path, "color"), 0, PuzzleColorCount - 1, piece.color)) return false;
  const bool positionsOk = r.Array(value, path, "positions", true, [&](const JsonValue& e, const std::string& at) {
    GridPosition p;
    if (!r.Position(e, at, p)) return false;
    // Bounds come first so that the tile lookup on the next line is asked only about cells inside
    // the grid.
    if (!grid.IsValidPosition(p)) return r.Fail(at, "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is outside the grid");
    if (!grid.IsEnabled(p)) return r.Fail(at, "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is not a board tile");
    // Runs before the cell is added, so it compares with the earlier cells only. A repeat would
    // count twice wherever positions are summed or counted.
    if (piece.ContainsPosition(p)) return r.Fail(at, "cell listed twice");
    piece.positions.push_back(p);
    return true;
  });
  if (!positionsOk) return false;
  // Array accepts an empty list, so a piece without cells has to be refused here.
  if (piece.positions.empty()) return r.Fail(Join(path, "positions"), "a piece needs at least one cell");
  // Optional: a piece without this member keeps an empty list. States may cover just some of the
  // cells and may come in a different order from the positions.
  const bool statesOk = r.Array(value, path, "cellStates", false, [&](const JsonValue& e, const std::string& at) {
    BalloonCellState entry;
    if (!ReadCellState(r, e, at, entry)) return false;
    if (!piece.ContainsPosition(entry.position)) return r.Fail(Join(at, "position"), "not a cell of this piece");
    // Two states for one cell would be ambiguous, so the second is refused instead of overriding
    // the first. The message names the later entry.
    for (const BalloonCellState& other : piece.cellStates)
      if (other.position == entry.position) return r.Fail(Join(at, "position"), "a second state for the same cell");
    piece.cellStates.push_back(entry);
    return true;
  });
  if (!statesOk) return false;
  out = std::move(piece);
  return true;
}

// Writes straight into level as it goes, so after a failure the record is half filled and must be
// thrown away, as ParseLevel does.
bool ReadLevel(Reader& r, const JsonValue& doc, LevelData& level) {
  const std::string root;
  // Object would make this test too, but with the empty root path its message would begin with a
  // bare colon. Testing here first gives "level: expected ...".
  if (!r.Kind(doc, "level", JsonKind::Object)) return false;
  if (!r.Object(doc, root,
                {"levelNumber", "gridData", "balloonLayers", "powerUps", "ropeResilience", "totalLevelTime",
                 "oneStarPercent", "twoStarPercent", "threeStarPercent", "backgroundTopColor",
                 "backgroundBottomColor", "stateProbability"}))
    return false;
  if (!r.OptInt(doc, root, "levelNumber", level.levelNumber)) return false;
  // Play needs a board: a level file without one is refused.
  const JsonValue* grid = r.Require(doc, root, "gridData");
  // Kept as a local for the whole function: the layer checks below need its size, its tiles and
  // its index order.
  GridData shape;
  if (!grid || !ReadGrid(r, *grid, "gridData", shape)) return false;
  level.gridData = shape;

  // Declared outside the layer callback because ids must be unique across the whole level, while
  // covered below starts afresh for each layer. Id 7 in layers 0 and 1 is refused, but cell (2, 3)
  // may be used once in both.
  std::set<int32_t> ids;
  const bool layersOk = r.Array(doc, root, "balloonLayers", false, [&](const JsonValue& e, const std::string& at) {
    if (!r.Object(e, at, {"layerIndex", "balloons"})) return false;
    BalloonLayerData layer;
    if (!r.OptInt(e, at, "layerIndex", layer.layerIndex)) return false;
    // One flag per tile, in the order GetIndex gives, so the overlap test is a single lookup per
    // cell.
    std::vector<bool> covered(shape.tiles.size(), false);
    const bool piecesOk = r.Array(e, at, "balloons", false, [&](const JsonValue& pe, const std::string& pat) {
      BalloonData piece;
      if (!ReadPiece(r, pe, pat, shape, piece)) return false;
      // insert reports false in second when the id was already in the set.
      if (!ids.insert(piece.balloonID).second)
        return r.Fail(Join(pat, "balloonID"), std::to_string(piece.balloonID) + " is used by another piece");
      for (GridPosition p : piece.positions) {
        // ReadPiece has refused cells outside the grid, so the index fits the flags. It has also
        // refused repeats inside a piece, so a flag already set comes from an earlier piece.
        const auto index = static_cast<size_t>(shape.GetIndex(p.x, p.y));
        if (covered[index])
          return r.Fail(Join(pat, "positions"), "cell (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                                    ") is covered by another piece of the layer");
        covered[index] = true;
      }
      // Moved only after the loop above has finished with the piece's positions.
      layer.balloons.push_back(std::move(piece));
      return true;
    });
    if (!piecesOk) return false;
    level.balloonLayers.push_back(std::move(layer));
    return true;
  });
  if (!layersOk) return false;

  const bool powerUpsOk = r.Array(doc, root, "powerUps", false, [&](const JsonValue& e, const std::string& at) {
    if (!r.Object(e, at, {"powerUpType", "cost", "unlockLevel"})) return false;
    PowerUpData p;
    const JsonValue* type = r.Require(e, at, "powerUpType");
    // The type is required and runs from 0 to 4, while cost and unlock level are optional and keep
    // the record's defaults.
    if (!type || !r.EnumValue(*type, Join(at, "powerUpType"), 0, 4, p.powerUpType)) return false;
    if (!r.OptInt(e, at, "cost", p.cost) || !r.OptInt(e, at, "unlockLevel", p.unlockLevel)) return false;
    level.powerUps.push_back(p);
    return true;
  });
  if (!powerUpsOk) return false;

  if (!r.OptInt(doc, root, "ropeResilience", level.ropeResilience)) return false;
  if (!r.OptFloat(doc, root, "totalLevelTime", level.totalLevelTime)) return false;
  // Also covers the default when the member is absent. The negated form would refuse a NaN as
  // well, which "<= 0" would let through.
  if (!(level.totalLevelTime > 0.0f)) return r.Fail("totalLevelTime", "the level timer must be longer than 0 s");
  if (level.totalLevelTime > LevelData::MaxTimerSeconds) return r.Fail("totalLevelTime", LongerThanAnyClock());
  // Each percentage is checked only as a number; how the three compare with one another is not
  // tested here.
  if (!r.OptFloat(doc, root, "oneStarPercent", level.oneStarPercent) ||
      !r.OptFloat(doc, root, "twoStarPercent", level.twoStarPercent) ||
      !r.OptFloat(doc, root, "threeStarPercent", level.threeStarPercent))
    return false;
  for (std::string_view name : {"backgroundTopColor", "backgroundBottomColor"}) {
    // A reference into the level, so an absent or null colour leaves the default in place.
    glm::vec4& target = name == "backgroundTopColor" ? level.backgroundTopColor : level.backgroundBottomColor;
    if (const JsonValue* c = Reader::Find(doc, name); c && !r.Colour(*c, std::string(name), target)) return false;
  }
  // A partial object is fine: a file that gives only "frozenWeight" changes that weight and keeps
  // the other four defaults. The weights are not compared or summed here.
  if (const JsonValue* sp = Reader::Find(doc, "stateProbability")) {
    const std::string at = "stateProbability";
    StateProbabilityConfig& s = level.stateProbability;
    if (!r.Object(*sp, at, {"noneWeight", "frozenWeight", "decayWeight", "minDecayTime", "maxDecayTime"}) ||
        !r.OptInt(*sp, at, "noneWeight", s.noneWeight) ||
        !r.OptInt(*sp, at, "frozenWeight", s.frozenWeight) || !r.OptInt(*sp, at, "decayWeight", s.decayWeight) ||
        !r.OptFloat(*sp, at, "minDecayTime", s.minDecayTime) || !r.OptFloat(*sp, at, "maxDecayTime", s.maxDecayTime))
      return false;
  }
  return true;
}

// Every float written here goes through this one conversion, so levels and palettes share the same
// number form.
double Num(float f) { return platform::JsonNumberFromFloat(f); }
JsonValue ColourJson(glm::vec4 c) {
  return JsonValue{{"r", Num(c.r)}, {"g", Num(c.g)}, {"b", Num(c.b)}, {"a", Num(c.a)}};
}
JsonValue PositionJson(GridPosition p) { return JsonValue{{"x", p.x}, {"y", p.y}}; }

// Resource names carry no extension; it is added when the text is read and in log messages. Level
// 12 is the resource "Levels/Level_12", read from "Levels/Level_12.json".
std::string FileOf(const std::string& name) { return name + ".json"; }

}  // namespace

std::string LevelResourceName(int levelNumber) { return "Levels/Level_" + std::to_string(levelNumber); }

// Writes error only on failure and leaves it alone on success, so test the returned optional, not
// the string.
std::optional<LevelData> ParseLevel(std::string_view text, std::string* error) {
  platform::JsonParseResult parsed = platform::ParseJson(text);
  if (!parsed) {
    if (error) *error = "not valid JSON: " + parsed.Error;
    return std::nullopt;
  }
  Reader r;
  LevelData level;
  if (!ReadLevel(r, *parsed.Value, level)) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  // Runs after the checks, so that a fault is reported with the value in the text and not an
  // adjusted one.
  level.Normalize();
  return level;
}

// The names written here must stay in step with the field lists in ReadLevel and its helpers: a
// name added only here makes ParseLevel refuse the text as having an unknown field.
std::string WriteLevel(const LevelData& level) {
  JsonValue doc = JsonValue::object();
  doc["levelNumber"] = level.levelNumber;
  if (const GridData* g = level.GetGridData()) {
    JsonValue tiles = JsonValue::array();
    for (bool t : g->tiles) tiles.push_back(t);
    doc["gridData"] = JsonValue{{"width", g->width}, {"height", g->height}, {"tiles", std::move(tiles)}};
  } else {
    // A level without a grid can be written but not read back: the reader treats null as not given
    // and reports "gridData: missing".
    doc["gridData"] = nullptr;
  }
  JsonValue layers = JsonValue::array();
  for (const BalloonLayerData& layer : level.balloonLayers) {
    JsonValue pieces = JsonValue::array();
    for (const BalloonData& piece : layer.balloons) {
      JsonValue positions = JsonValue::array();
      for (GridPosition p : piece.positions) positions.push_back(PositionJson(p));
      JsonValue states = JsonValue::array();
      // A piece without states writes an empty array, which reads back the same as an absent
      // member.
      for (const BalloonCellState& s : piece.cellStates)
        states.push_back(JsonValue{{"position", PositionJson(s.position)},
                                   {"state", static_cast<int32_t>(s.state)},
                                   {"decayTime", Num(s.decayTime)}});
      pieces.push_back(JsonValue{{"balloonID", piece.balloonID},
                                 {"color", static_cast<int32_t>(piece.color)},
                                 {"positions", std::move(positions)},
                                 {"cellStates", std::move(states)}});
    }
    layers.push_back(JsonValue{{"layerIndex", layer.layerIndex}, {"balloons", std::move(pieces)}});
  }
  doc["balloonLayers"] = std::move(layers);
  JsonValue powerUps = JsonValue::array();
  for (const PowerUpData& p : level.powerUps)
    powerUps.push_back(JsonValue{
        {"powerUpType", static_cast<int32_t>(p.powerUpType)}, {"cost", p.cost}, {"unlockLevel", p.unlockLevel}});
  doc["powerUps"] = std::move(powerUps);
  doc["ropeResilience"] = level.ropeResilience;
  doc["totalLevelTime"] = Num(level.totalLevelTime);
  doc["oneStarPercent"] = Num(level.oneStarPercent);
  doc["twoStarPercent"] = Num(level.twoStarPercent);
  doc["threeStarPercent"] = Num(level.threeStarPercent);
  doc["backgroundTopColor"] = ColourJson(level.backgroundTopColor);
  doc["backgroundBottomColor"] = ColourJson(level.backgroundBottomColor);
  const StateProbabilityConfig& s = level.stateProbability;
  doc["stateProbability"] = JsonValue{{"noneWeight", s.noneWeight},     {"frozenWeight", s.frozenWeight},
                                      {"decayWeight", s.decayWeight},   {"minDecayTime", Num(s.minDecayTime)},
                                      {"maxDecayTime", Num(s.maxDecayTime)}};
  return platform::DumpJson(doc);
}

// Follows the same steps as ParseLevel, without a normalising pass.
std::optional<PuzzleColorConfig> ParsePalette(std::string_view text, std::string* error) {
  platform::JsonParseResult parsed = platform::ParseJson(text);
  if (!parsed) {
    if (error) *error = "not valid JSON: " + parsed.Error;
    return std::nullopt;
  }
  Reader r;
  PuzzleColorConfig palette;
  // Drops entries a new config may start with, so the result holds the file's entries alone. An
  // empty array gives an empty palette.
  palette.entries.clear();
  const JsonValue& doc = *parsed.Value;
  // The chain stops at the first failure, so the entries are read only from a document known to be
  // an object with no other field.
  const bool ok = r.Kind(doc, "palette", JsonKind::Object) && r.Object(doc, "", {"entries"}) &&
                  r.Array(doc, "", "entries", true, [&](const JsonValue& e, const std::string& at) {
                    if (!r.Object(e, at, {"puzzleColor", "color"})) return false;
                    PuzzleColorConfig::Entry entry;
                    // The range starts at -1, one lower than ReadPiece allows for a piece. Both
                    // members are optional and keep the defaults of Entry.
                    if (const JsonValue* pc = Reader::Find(e, "puzzleColor");
                        pc && !r.EnumValue(*pc, Join(at, "puzzleColor"), -1, PuzzleColorCount - 1, entry.puzzleColor))
                      return false;
                    if (const JsonValue* c = Reader::Find(e, "color"); c && !r.Colour(*c, Join(at, "color"), entry.color))
                      return false;
                    // Entries keep the file's order, and two for the same puzzle colour are both
                    // kept.
                    palette.entries.push_back(entry);
                    return true;
                  });
  if (!ok) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  return palette;
}

std::string WritePalette(const PuzzleColorConfig& palette) {
  JsonValue entries = JsonValue::array();
  for (const PuzzleColorConfig::Entry& e : palette.entries)
    entries.push_back(JsonValue{{"puzzleColor", static_cast<int32_t>(e.puzzleColor)}, {"color", ColourJson(e.color)}});
  return platform::DumpJson(JsonValue{{"entries", std::move(entries)}});
}

// Both loaders follow one pattern: read the text, parse it, log a refusal with the file and field,
// and return null. Neither captures anything, so they hold no state between loads.
void RegisterLoaders() {
  platform::Resources::RegisterLoader<LevelData>([](const std::string& name) -> std::shared_ptr<LevelData> {
    std::optional<std::string> text = platform::Resources::ReadText(FileOf(name));
    if (!text) return nullptr;  // Resources reports the missing resource
    std::string error;
    std::optional<LevelData> level = ParseLevel(*text, &error);
    if (!level) {
      platform::Log::Error("Level file " + FileOf(name) + " refused: " + error);
      return nullptr;
    }
    return std::make_shared<LevelData>(std::move(*level));
  });
  platform::Resources::RegisterLoader<PuzzleColorConfig>(
      [](const std::string& name) -> std::shared_ptr<PuzzleColorConfig> {
        std::optional<std::string> text = platform::Resources::ReadText(FileOf(name));
        if (!text) return nullptr;
        std::string error;
        std::optional<PuzzleColorConfig> palette = ParsePalette(*text, &error);
        if (!palette) {
          platform::Log::Error("Palette file " + FileOf(name) + " refused: " + error);
          return nullptr;
        }
        return std::make_shared<PuzzleColorConfig>(std::move(*palette));
      });
}

namespace {
// A function-local static is initialised once, even with several threads calling. It does not know
// about a direct call to RegisterLoaders, so the first load after one registers again; registering
// twice must therefore stay harmless.
void EnsureRegistered() {
  static const bool registered = [] {
    RegisterLoaders();
    return true;
  }();
  (void)registered;
}
}  // namespace

// Registration has to come before Load, which needs the loader for LevelData. The result points to
// const, so a caller that wants to change a level must copy it.
std::shared_ptr<const LevelData> LoadLevel(int levelNumber) {
  EnsureRegistered();
  return platform::Resources::Load<LevelData>(LevelResourceName(levelNumber));
}

std::shared_ptr<const PuzzleColorConfig> LoadPalette() {
  EnsureRegistered();
  // The name is a string_view, which does not convert to std::string implicitly, hence the
  // explicit copy.
  return platform::Resources::Load<PuzzleColorConfig>(std::string(PaletteResourceName));
}

}  // namespace quillmoor::LevelLoader
