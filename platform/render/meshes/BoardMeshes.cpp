#include "platform/render/meshes/BoardMeshes.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec2.hpp>

#include "platform/render/meshes/MeshBuilder.h"

namespace platform::meshes {

namespace {
// Corner pieces are quarter discs; this many steps keep them round up close.
constexpr int CornerSteps = 6;

glm::mat4 Yaw(float degrees) { return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0)); }

float SideYaw(CellSide side) {
  switch (side) {
    case CellSide::Top: return 0.0f;
    case CellSide::Right: return 90.0f;
    case CellSide::Bottom: return 180.0f;
    case CellSide::Left: return 270.0f;
  }
  return 0.0f;
}

// Each corner is the top-right one turned: a quarter turn takes top-right to
// bottom-right, and so on round the cell.
float CornerYaw(CellCorner corner) {
  switch (corner) {
    case CellCorner::TopRight: return 0.0f;
    case CellCorner::BottomRight: return 90.0f;
    case CellCorner::BottomLeft: return 180.0f;
    case CellCorner::TopLeft: return 270.0f;
  }
  return 0.0f;
}
}  // namespace

MeshData Cell() {
  MeshBuilder builder;
  builder.BevelBox({-0.5f, CellTop - CellDepth, -0.5f}, {0.5f, CellTop, 0.5f}, 0.03f);
  return builder.Build();
}

MeshData CellBorder(CellSide side) {
  MeshBuilder builder;
  builder.SetTransform(Yaw(SideYaw(side)));
  builder.Box({-0.5f, CellTop - CellDepth, 0.5f}, {0.5f, CellTop + BorderRise, 0.5f + BorderWidth});
  return builder.Build();
}

MeshData CellCornerPiece(CellCorner corner) {
  MeshBuilder builder;
  builder.SetTransform(Yaw(CornerYaw(corner)));
  std::vector<glm::vec2> outline{{0.5f, 0.5f}};
  for (int i = 0; i <= CornerSteps; ++i) {
    const float angle = glm::radians(90.0f) * static_cast<float>(i) / CornerSteps;
    outline.push_back(glm::vec2(0.5f, 0.5f) + BorderWidth * glm::vec2(std::cos(angle), std::sin(angle)));
  }
  // The hub sits inside the slice, not on its tip, so no fan triangle is flat.
  const glm::vec2 hub = glm::vec2(0.5f, 0.5f) + BorderWidth * 0.4f * glm::vec2(0.7071f, 0.7071f);
  builder.Prism(outline, hub, CellTop - CellDepth, CellTop + BorderRise);
  return builder.Build();
}

bool IsBlockOpen(BlockShape shape, CellSide side) {
  switch (shape) {
    case BlockShape::Single: return false;
    case BlockShape::Cap: return side == CellSide::Top;
    case BlockShape::Corner: return side == CellSide::Top || side == CellSide::Right;
    case BlockShape::Cross: return true;
  }
  return false;
}

MeshData Block(BlockShape shape) {
  const float in = 0.5f - BlockInset;
  const float edge = 0.5f;
  // Round the cell counter-clockwise in (x, z): right side, top, left, bottom.
  // Every corner of the outline stays at (±in, ±in); an open side pushes a
  // tab out to the edge between them.
  std::vector<glm::vec2> outline;
  auto side = [&](CellSide s, glm::vec2 from, glm::vec2 outward) {
    const glm::vec2 along(-outward.y, outward.x);
    const glm::vec2 to = from + along * (2.0f * in);
    outline.push_back(from);
    if (IsBlockOpen(shape, s)) {
      outline.push_back(from + outward * (edge - in));
      outline.push_back(to + outward * (edge - in));
    }
  };
  side(CellSide::Right, {in, -in}, {1, 0});
  side(CellSide::Top, {in, in}, {0, 1});
  side(CellSide::Left, {-in, in}, {-1, 0});
  side(CellSide::Bottom, {-in, -in}, {0, -1});
  MeshBuilder builder;
  builder.Prism(outline, {0.0f, 0.0f}, BlockTop - BlockHeight, BlockTop);
  return builder.Build();
}

std::array<glm::vec3, 9> BlockSlotPositions() {
  std::array<glm::vec3, 9> slots{};
  constexpr float Spacing = 0.29f;
  constexpr float RestHeight = BlockTop + 0.15f;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      slots[row * 3 + column] = {Spacing * (column - 1), RestHeight, Spacing * (row - 1)};
    }
  }
  return slots;
}

}  // namespace platform::meshes
