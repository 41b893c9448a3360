#pragma once
#include <array>

#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace platform::meshes {

// The board lies in the xz plane, one cell per world unit, centred on the
// cell's origin: +z is the cell's top side (the next row), +x its right side.

/// Sides of a cell, in the order top (+z), right (+x), bottom (−z), left (−x).
enum class CellSide { Top, Right, Bottom, Left };
/// Outer corners of a cell.
enum class CellCorner { TopLeft, TopRight, BottomLeft, BottomRight };

/// The four block templates. At no turn the cap is open towards the top only,
/// the corner towards the top and the right, the cross on every side.
enum class BlockShape { Single, Cap, Corner, Cross };

/// Height of the board's top surface in a cell's space, world units.
inline constexpr float CellTop = 0.0f;
/// Depth of a cell tile below its top, world units.
inline constexpr float CellDepth = 0.15f;
/// Width of the rim a border or corner piece adds outside the cell, world units.
inline constexpr float BorderWidth = 0.1f;
/// How far the rim stands above the board's top, world units.
inline constexpr float BorderRise = 0.06f;
/// Gap between a block's closed side and its cell's edge, world units; two
/// pieces side by side are therefore twice this apart.
inline constexpr float BlockInset = 0.06f;
/// A block's top face in its own space; its body reaches down by BlockHeight.
/// Pieces stand blocks 0.25 above the board, so a block sits on the tiles.
inline constexpr float BlockTop = 0.0f;
inline constexpr float BlockHeight = 0.24f;

/// A board tile filling the cell, its top at CellTop with softened edges.
MeshData Cell();
/// The rim along one side of a cell where the board ends.
MeshData CellBorder(CellSide side);
/// The rounded piece that joins two rims at an outer corner of a cell.
MeshData CellCornerPiece(CellCorner corner);

/// One block of a piece. A side that is open reaches the cell's edge so it
/// joins the neighbouring block of the same piece; a closed side stops
/// BlockInset short. Where two open sides meet, the corner is cut back, so an
/// L of three blocks shows a clean inner corner.
MeshData Block(BlockShape shape);
/// Whether a block shape at no turn reaches the cell edge on a side.
bool IsBlockOpen(BlockShape shape, CellSide side);
/// Where the nine balloons rest on a block, in the block's space, row by row.
std::array<glm::vec3, 9> BlockSlotPositions();

}  // namespace platform::meshes
