#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/LevelData.h"
#include "board/PuzzleColorConfig.h"

namespace quillmoor {

/// Level files and the palette as JSON assets: "Levels/Level_<n>.json" and
/// "PuzzleColorConfig.json" under the asset roots. Field names are the
/// records' field names; enumerations are stored by value; colours are
/// objects {"r","g","b","a"}; grid positions are objects {"x","y"}.
namespace LevelLoader {

/// The resource name of level n: "Levels/Level_" + n in decimal.
std::string LevelResourceName(int levelNumber);
/// The palette's resource name.
inline constexpr std::string_view PaletteResourceName = "PuzzleColorConfig";

/// Registers the LevelData and PuzzleColorConfig loaders with
/// platform::Resources (idempotent). Call once at start-up, before loading.
void RegisterLoaders();

/// Level n through platform::Resources (registers the loaders if needed):
/// null when the file is missing or refused.
std::shared_ptr<const LevelData> LoadLevel(int levelNumber);
/// The palette through platform::Resources; null when missing or refused.
std::shared_ptr<const PuzzleColorConfig> LoadPalette();

/// Reads a level from JSON text. A text that does not parse or breaks the
/// model (a mistyped or out-of-range field, tiles not width × height, a
/// piece without cells, an unknown enumeration value) gives none, and
/// `error` (when given) names the field, e.g. "balloonLayers[0].balloons[2].positions: ...".
/// The result is normalised.
std::optional<LevelData> ParseLevel(std::string_view text, std::string* error = nullptr);
/// The level as JSON text, every field in declaration order.
std::string WriteLevel(const LevelData& level);

/// Reads a palette from JSON text; none with the offending field in `error`.
std::optional<PuzzleColorConfig> ParsePalette(std::string_view text, std::string* error = nullptr);
std::string WritePalette(const PuzzleColorConfig& palette);

}  // namespace LevelLoader
}  // namespace quillmoor
