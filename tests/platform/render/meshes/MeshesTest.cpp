/*
 * Builds the procedural meshes and checks their geometry without drawing anything. A table lists
 * each mesh with a builder, a box it must fit in and a least size, and the parameterised tests run
 * over that table to check streams, normals, facing and bounds. Facing is tested by computing a
 * winding number just behind a face, which tells inside from outside. The remaining tests cover
 * how pieces fit together: block openings after a turn, cell borders and corners, balloon slots,
 * and map decoration that must stay off the path.
 */
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/render/meshes/BoardMeshes.h"
#include "platform/render/meshes/MapMeshes.h"
#include "platform/render/meshes/PropMeshes.h"

namespace platform::meshes {
namespace {

// The limits start inverted so that the first vertex sets both. A mesh without vertices keeps them
// that way, and its negative extent then fails a least-size check.
struct Bounds {
  glm::vec3 Min{1e9f};
  glm::vec3 Max{-1e9f};
};

Bounds BoundsOf(const MeshData& mesh) {
  Bounds b;
  for (const glm::vec3& p : mesh.Positions) {
    b.Min = glm::min(b.Min, p);
    b.Max = glm::max(b.Max, p);
  }
  return b;
}

glm::dvec3 Corner(const MeshData& mesh, int triangle, int k) {
  // Corners are widened to double because the facing test steps only 1e-4 off a face, where float
  // rounding would weigh more.
  return glm::dvec3(mesh.Positions[mesh.Indices[triangle * 3 + k]]);
}

// The side a triangle is drawn from. The picture is not mirrored (x right,
// y up, looking along +z), so corners that run counter-clockwise on screen
// have a right-hand cross product pointing away from the viewer: the front is
// the other way.
glm::dvec3 FaceNormal(const MeshData& mesh, int t) {
  const glm::dvec3 a = Corner(mesh, t, 0), b = Corner(mesh, t, 1), c = Corner(mesh, t, 2);
  // For corners (0,0,0), (1,0,0), (0,1,0) this gives (0,0,-1), towards a viewer looking along +z.
  // The length is twice the triangle's area, so it also serves to find degenerate triangles.
  return glm::cross(c - a, b - a);
}

// Generalised winding number: about 1 inside a closed surface whose faces
// front outwards, 0 outside, −1 inside one that is turned inside out.
double WindingNumber(const MeshData& mesh, glm::dvec3 p) {
  double sum = 0.0;
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    // Each triangle adds the signed solid angle it covers as seen from p, so the corners are first
    // made relative to p.
    const glm::dvec3 a = Corner(mesh, t, 0) - p, b = Corner(mesh, t, 1) - p, c = Corner(mesh, t, 2) - p;
    const double la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
    // This is the usual triple product for the tangent of half the solid angle, with b and c
    // swapped to match the sign of FaceNormal.
    const double numerator = glm::dot(a, glm::cross(c, b));
    const double denominator = la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la;
    // atan2 keeps the right angle when the denominator is negative, as happens for a triangle very
    // close to p that fills nearly half the view. A plain division would lose that case.
    sum += 2.0 * std::atan2(numerator, denominator);
  }
  // A full sphere is 4 pi, so a closed surface around p comes to 1 or -1.
  return sum / (4.0 * M_PI);
}

struct MeshCase {
  std::string Name;
  // The table stores a function and not a finished mesh, so each test builds its own.
  std::function<MeshData()> Make;
  glm::vec3 EnvelopeMin;  // the mesh must lie inside this box
  glm::vec3 EnvelopeMax;
  glm::vec3 MinSize;  // and be at least this big
};

std::vector<MeshCase> AllMeshes() {
  // Slack for vertices meant to lie exactly on a limit, such as a cell edge at 0.5, where rounding
  // could put them just past it.
  const float e = 1e-4f;
  return {
      {"Cell", Cell, {-0.5f - e, -0.3f, -0.5f - e}, {0.5f + e, e, 0.5f + e}, {1.0f, 0.05f, 1.0f}},
      {"BorderTop", [] { return CellBorder(CellSide::Top); }, {-0.5f - e, -0.3f, 0.5f - e}, {0.5f + e, 0.2f, 0.7f},
       {1.0f, 0.1f, 0.05f}},
      {"CornerTopRight", [] { return CellCornerPiece(CellCorner::TopRight); }, {0.5f - e, -0.3f, 0.5f - e},
       {0.7f, 0.2f, 0.7f}, {0.05f, 0.1f, 0.05f}},
      {"BlockSingle", [] { return Block(BlockShape::Single); }, {-0.5f, -0.3f, -0.5f}, {0.5f, e, 0.5f},
       {0.8f, 0.15f, 0.8f}},
      {"BlockCap", [] { return Block(BlockShape::Cap); }, {-0.5f, -0.3f, -0.5f}, {0.5f, e, 0.5f + e},
       {0.8f, 0.15f, 0.8f}},
      {"BlockCorner", [] { return Block(BlockShape::Corner); }, {-0.5f, -0.3f, -0.5f}, {0.5f + e, e, 0.5f + e},
       {0.8f, 0.15f, 0.8f}},
      {"BlockCross", [] { return Block(BlockShape::Cross); }, {-0.5f - e, -0.3f, -0.5f - e}, {0.5f + e, e, 0.5f + e},
       {1.0f, 0.15f, 1.0f}},
      {"Balloon", Balloon, {-0.2f, -0.3f, -0.2f}, {0.2f, 0.25f, 0.2f}, {0.25f, 0.3f, 0.25f}},
      {"HolderBody", HolderBody, {-0.6f, -0.4f, -0.3f}, {0.6f, e, 0.3f}, {0.9f, 0.15f, 0.3f}},
      {"HolderCap", HolderCap, {-0.6f, -e, -0.3f}, {0.6f, 0.2f, 0.3f}, {0.9f, 0.05f, 0.3f}},
      {"RopeSegment", [] { return RopeSegment(); }, {-0.25f - e, -0.05f, -0.05f}, {0.25f + e, 0.05f, 0.05f},
       {0.5f, 0.07f, 0.07f}},
      {"Wand", Wand, {-0.2f, -e, -0.2f}, {0.2f, 1.1f, 0.2f}, {0.25f, 0.9f, 0.04f}},
      {"Hammer", Hammer, {-0.3f, -e, -0.15f}, {0.3f, 0.9f, 0.15f}, {0.45f, 0.8f, 0.2f}},
      {"Cooler", Cooler, {-0.2f, -e, -0.2f}, {0.2f, 0.7f, 0.2f}, {0.3f, 0.55f, 0.3f}},
      {"MapPiece", [] { return MapPiece(); }, {-4.0f - e, -1.0f, -6.0f - e}, {4.0f + e, 1.6f, 6.0f + e},
       {8.0f, 1.0f, 12.0f}},
      {"LevelStop", LevelStop, {-0.5f - e, -e, -0.5f - e}, {0.5f + e, 0.2f, 0.5f + e}, {0.95f, 0.1f, 0.95f}},
      {"LevelStopConnector", LevelStopConnector, {-0.1f, -e, -e}, {0.1f, 0.05f, 1.0f + e}, {0.1f, 0.02f, 1.0f}},
  };
}

// Makes gtest print the case's name in its messages. It is found through the argument's type, so
// it has to stay in the same namespace as MeshCase.
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.Name; }

class EveryMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(EveryMesh, StreamsAndIndicesAreConsistent) {
  const MeshData mesh = GetParam().Make();
  // An empty mesh would pass the loops in these tests without checking anything. Validity is also
  // asserted before the loop, because FaceNormal uses the indices unchecked.
  ASSERT_GT(mesh.TriangleCount(), 0);
  ASSERT_TRUE(mesh.IsValid());
  EXPECT_EQ(mesh.Normals.size(), mesh.Positions.size());
  EXPECT_EQ(mesh.Uvs.size(), mesh.Positions.size());
  EXPECT_EQ(mesh.Colours.size(), mesh.Positions.size());
  for (int t = 0; t < mesh.TriangleCount(); ++t) {
    ASSERT_GT(glm::length(FaceNormal(mesh, t)), 1e-9) << "degenerate triangle " << t;
  }
}

TEST_P(EveryMesh, ValuesAreFiniteAndNormalsUnit) {
  const MeshData mesh = GetParam().Make();
  // One lambda serves the 2-, 3- and 4-component streams, since glm vectors report their own
  // length.
  auto finite = [](auto v) {
    for (int i = 0; i < v.length(); ++i) {
      if (!std::isfinite(v[i])) return false;
    }
    return true;
  };
  for (size_t i = 0; i < mesh.Positions.size(); ++i) {
    ASSERT_TRUE(finite(mesh.Positions[i]) && finite(mesh.Normals[i]) && finite(mesh.Uvs[i]) && finite(mesh.Colours[i]))
        << "vertex " << i;
    ASSERT_NEAR(glm::length(mesh.Normals[i]), 1.0f, 1e-4f) << "vertex " << i;
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(mesh.Colours[i][k] >= 0.0f && mesh.Colours[i][k] <= 1.0f);
  }
}

TEST_P(EveryMesh, FacesPointOutward) {
  const MeshData mesh = GetParam().Make();
  // Keep the quadratic check affordable on the bigger meshes.
  const int step = std::max(1, mesh.TriangleCount() / 400);
  for (int t = 0; t < mesh.TriangleCount(); t += step) {
    const glm::dvec3 n = glm::normalize(FaceNormal(mesh, t));
    for (int k = 0; k < 3; ++k) {
      // Smooth shading may tilt a vertex normal away from the face, but by less than 90 degrees,
      // or the face would be lit from behind.
      const glm::vec3 vertexNormal = mesh.Normals[mesh.Indices[t * 3 + k]];
      ASSERT_GT(glm::dot(glm::dvec3(vertexNormal), n), 0.0) << "shading normal against the winding, triangle " << t;
    }
    // The centroid keeps the sample away from edges shared with other faces. Stepping back from an
    // outward face gives about 1, and from a reversed one about 0, so 0.5 separates them.
    // Overlapping closed parts may add up to more than 1, which is why only a lower limit is
    // checked.
    const glm::dvec3 centroid = (Corner(mesh, t, 0) + Corner(mesh, t, 1) + Corner(mesh, t, 2)) / 3.0;
    // Just behind a face that points outward lies the inside of the shape.
    ASSERT_GT(WindingNumber(mesh, centroid - n * 1e-4), 0.5) << "triangle " << t << " faces inward";
  }
}

TEST_P(EveryMesh, HasSensibleBounds) {
  const MeshCase& c = GetParam();
  const Bounds b = BoundsOf(c.Make());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(b.Min[axis], c.EnvelopeMin[axis]) << "axis " << axis;
    EXPECT_LE(b.Max[axis], c.EnvelopeMax[axis]) << "axis " << axis;
    // The extent is max minus min, so a mesh that fits its box but came out flat or far too small
    // still fails here.
    EXPECT_GE(b.Max[axis] - b.Min[axis], c.MinSize[axis] - 1e-4f) << "axis " << axis;
  }
}

// The returned name becomes part of the test's name, so entries in the table need unique names
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Meshes, EveryMesh, ::testing::ValuesIn(AllMeshes()),
                         [](const auto& info) { return info.param.Name; });

glm::vec3 Outward(CellSide side) {
  // The board lies in the x-z plane, with Top along +z and Right along +x.
  switch (side) {
    case CellSide::Top: return {0, 0, 1};
    case CellSide::Right: return {1, 0, 0};
    case CellSide::Bottom: return {0, 0, -1};
    case CellSide::Left: return {-1, 0, 0};
  }
  return {};
}

// How far the mesh reaches from the cell centre towards a side, after a turn
// about +y (positive yaw takes +z towards +x).
float Reach(const MeshData& mesh, float yawDegrees, CellSide side) {
  const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  float reach = -1e9f;
  // The dot product measures how far a turned vertex lies along the side's direction. A cap open
  // towards +z and turned by 90 degrees therefore reaches 0.5 on the Right.
  for (const glm::vec3& p : mesh.Positions) reach = std::max(reach, glm::dot(glm::vec3(turn * glm::vec4(p, 1)), Outward(side)));
  return reach;
}

struct Opening {
  const char* Neighbours;
  // Shape is the unturned template and Yaw the turn in degrees that brings its openings to the
  // sides flagged below.
  BlockShape Shape;
  float Yaw;
  bool Up, Right, Down, Left;  // sides that must reach the cell edge
};

// The template and turn each neighbour pattern of a piece uses, and the sides
// the turned block must be open on. A bar's middle and three- or four-way
// cells share the cross, which is open on all four sides.
const Opening Openings[] = {
    {"none", BlockShape::Single, 0, false, false, false, false},
    {"up", BlockShape::Cap, 0, true, false, false, false},
    {"right", BlockShape::Cap, 90, false, true, false, false},
    {"down", BlockShape::Cap, 180, false, false, true, false},
    {"left", BlockShape::Cap, 270, false, false, false, true},
    {"up+down", BlockShape::Cross, 0, true, true, true, true},
    {"up+right", BlockShape::Corner, 0, true, true, false, false},
    {"down+right", BlockShape::Corner, 90, false, true, true, false},
    {"down+left", BlockShape::Corner, 180, false, false, true, true},
    {"up+left", BlockShape::Corner, 270, true, false, false, true},
};

TEST(BlockShapes, OpeningsFaceTheNeighbours) {
  for (const Opening& o : Openings) {
    const MeshData block = Block(o.Shape);
    // The flags and the sides below must stay in the same order, as they are paired by index.
    const bool expected[] = {o.Up, o.Right, o.Down, o.Left};
    const CellSide sides[] = {CellSide::Top, CellSide::Right, CellSide::Bottom, CellSide::Left};
    for (int i = 0; i < 4; ++i) {
      const float reach = Reach(block, o.Yaw, sides[i]);
      if (expected[i]) {
        EXPECT_NEAR(reach, 0.5f, 1e-4f) << o.Neighbours << " side " << i << " should be open";
      } else {
        // A closed side stops short of the cell edge by BlockInset. Checking the exact distance
        // also catches a side that is open when it should not be.
        EXPECT_NEAR(reach, 0.5f - BlockInset, 1e-4f) << o.Neighbours << " side " << i << " should be closed";
      }
    }
  }
}

TEST(BlockShapes, CornersBetweenOpenSidesAreCutBack) {
  // In an L of three blocks the cell diagonal to the bend is empty; a block
  // filling its corner out to the edge would poke a nub into that gap.
  const float in = 0.5f - BlockInset + 1e-4f;
  // Passing the limit on one axis is fine, since that is an arm running to an open edge; passing
  // it on both means the corner is filled. Single and Cap have no two neighbouring open sides, so
  // they are not tested here.
  for (BlockShape shape : {BlockShape::Corner, BlockShape::Cross}) {
    for (const glm::vec3& p : Block(shape).Positions) {
      EXPECT_FALSE(std::abs(p.x) > in && std::abs(p.z) > in) << "vertex at " << p.x << ", " << p.z;
    }
  }
}

TEST(BlockShapes, SlotsRestOnTheBlockTop) {
  const auto slots = BlockSlotPositions();
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_GT(slots[i].y, BlockTop);
    // A balloon centred on the slot must stay within its own cell, whose edge is 0.5 from the
    // centre.
    EXPECT_LE(std::abs(slots[i].x) + BalloonRadius, 0.5f) << "slot " << i;
    EXPECT_LE(std::abs(slots[i].z) + BalloonRadius, 0.5f) << "slot " << i;
    // Starting j below i compares each pair once and no slot with itself.
    for (size_t j = 0; j < i; ++j) EXPECT_GT(glm::length(slots[i] - slots[j]), 0.2f) << i << " and " << j;
  }
}

TEST(CellDecoration, BordersAndCornersSitOutsideTheirSide) {
  struct SideCase {
    CellSide Side;
    glm::vec3 Out;
  };
  for (const SideCase& c : {SideCase{CellSide::Top, {0, 0, 1}}, SideCase{CellSide::Right, {1, 0, 0}},
                            SideCase{CellSide::Bottom, {0, 0, -1}}, SideCase{CellSide::Left, {-1, 0, 0}}}) {
    const Bounds b = BoundsOf(CellBorder(c.Side));
    // Swapping x and z gives the axis that runs along the side: Top's (0,0,1) becomes (1,0,0). The
    // absolute value makes Bottom and Left measure positive too.
    const glm::vec3 along = glm::abs(glm::vec3(c.Out.z, 0, c.Out.x));
    // Multiplying by Out keeps only the outward axis and its sign, and half the sum of both ends
    // is the border's centre. For Bottom with z from -0.5 - w to -0.5 this gives (0.5 + w + 0.5) /
    // 2 = 0.5 + w / 2.
    EXPECT_NEAR(glm::dot(b.Min * c.Out + b.Max * c.Out, glm::vec3(1)) * 0.5f, 0.5f + BorderWidth * 0.5f, 1e-4f)
        << "border " << static_cast<int>(c.Side) << " is not centred on its rim";
    EXPECT_NEAR(glm::dot(b.Max - b.Min, along), 1.0f, 1e-4f) << "border " << static_cast<int>(c.Side);
  }
  struct CornerCase {
    CellCorner Corner;
    // X and Z are the signs of the corner's quadrant.
    float X, Z;
  };
  for (const CornerCase& c : {CornerCase{CellCorner::TopLeft, -1, 1}, CornerCase{CellCorner::TopRight, 1, 1},
                              CornerCase{CellCorner::BottomLeft, -1, -1}, CornerCase{CellCorner::BottomRight, 1, -1}}) {
    for (const glm::vec3& p : CellCornerPiece(c.Corner).Positions) {
      // Multiplying by the sign folds each corner into the positive quadrant: at the bottom left,
      // x = -0.6 becomes 0.6. Both axes must pass 0.5, which puts the piece diagonally outside the
      // cell.
      ASSERT_GE(p.x * c.X, 0.5f - 1e-4f) << "corner " << static_cast<int>(c.Corner);
      ASSERT_GE(p.z * c.Z, 0.5f - 1e-4f) << "corner " << static_cast<int>(c.Corner);
    }
  }
}

TEST(MapPieces, VariantsAreRepeatableAndKeepThePathClear) {
  const MeshData a = MapPiece({.Variant = 3});
  const MeshData again = MapPiece({.Variant = 3});
  const MeshData other = MapPiece({.Variant = 4});
  // The match is exact, vertex by vertex, so building a variant must not depend on state left by
  // an earlier call.
  EXPECT_EQ(a.Positions, again.Positions);
  EXPECT_NE(a.Positions, other.Positions);
  // Stops swing up to two units either side on pedestals half a unit wide.
  for (const MeshData* mesh : {&a, &other}) {
    for (const glm::vec3& p : mesh->Positions) {
      // Vertices up to 0.02 high are passed over, so flat ground may cross the path. The limit of
      // 2.5 below is the 2 units of swing plus half a unit for the pedestal.
      if (p.y > 0.02f) {
        ASSERT_GE(std::abs(p.x), 2.5f) << "decoration in the path at x " << p.x;
      }
    }
  }
}

TEST(Holders, SlotsSitAboveTheTrayAndInsideIt) {
  const Bounds body = BoundsOf(HolderBody());
  for (const glm::vec3& slot : HolderSlotPositions()) {
    // The balloon's lowest point must not fall below the highest vertex of the tray, or it would
    // sink into it.
    EXPECT_GE(slot.y - BalloonRadius, body.Max.y - 1e-4f);
    // Along x the whole balloon, not just its centre, has to stay between the ends of the tray.
    EXPECT_LE(slot.x + BalloonRadius, body.Max.x);
    EXPECT_GE(slot.x - BalloonRadius, body.Min.x);
  }
}

}  // namespace
}  // namespace platform::meshes
