#pragma once
#include <string_view>

namespace platform {
class TemplateLibrary;
}

namespace quillmoor {

/// Names of the board's templates on the template shelf.
namespace BoardTemplateNames {
/// A cell: body, four border rims, four corner pieces (CellController).
inline constexpr std::string_view Cell = "Board/Cell";
/// The four block shapes, each with nine balloon slots and both overlays (BlockController).
inline constexpr std::string_view SingleBlock = "Board/Block/Single";
inline constexpr std::string_view CapBlock = "Board/Block/Cap";
inline constexpr std::string_view CornerBlock = "Board/Block/Corner";
inline constexpr std::string_view CrossBlock = "Board/Block/Cross";
/// The overlays on their own (FrozenStateController, DecayStateController, LockedStateController).
inline constexpr std::string_view FrozenOverlay = "Board/Overlay/Frozen";
inline constexpr std::string_view DecayOverlay = "Board/Overlay/Decay";
inline constexpr std::string_view LockedOverlay = "Board/Overlay/Locked";
/// A piece, pointing at the four block templates (PieceController).
inline constexpr std::string_view Piece = "Board/Piece";
}  // namespace BoardTemplateNames

/// Registers every board template with the library (built on first use).
void RegisterBoardTemplates(platform::TemplateLibrary& templates);

}  // namespace quillmoor
