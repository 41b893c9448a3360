/*
 * Checks how mesh data is joined and validated, using a one-triangle mesh with or without colours.
 * Appending must shift indices and pad a stream that one part lacks, and validation must reject
 * streams and indices that do not fit the positions.
 */
#include <gtest/gtest.h>

#include "platform/render/MeshData.h"

namespace {

platform::MeshData Triangle(bool withColours) {
  platform::MeshData m;
  m.Positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.Normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  if (withColours) m.Colours = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
  m.Indices = {0, 2, 1};
  return m;
}

TEST(MeshDataTest, AppendOffsetsIndicesAndKeepsStreamsAligned) {
  platform::MeshData mesh = Triangle(false);
  mesh.Append(Triangle(true));
  EXPECT_EQ(mesh.VertexCount(), 6);
  EXPECT_EQ(mesh.TriangleCount(), 2);
  // The second part's 0, 2, 1 move up by the three vertices already there and become 3, 5, 4.
  EXPECT_EQ(mesh.Indices, (std::vector<uint32_t>{0, 2, 1, 3, 5, 4}));
  ASSERT_EQ(mesh.Colours.size(), 6u) << "the first part's missing colours are filled in";
  EXPECT_EQ(mesh.Colours[0], glm::vec4(1.0f));
  EXPECT_EQ(mesh.Colours[3], glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(mesh.Uvs.empty());
  EXPECT_TRUE(mesh.IsValid());
}

TEST(MeshDataTest, ValidityCatchesMismatchedStreamsAndBadIndices) {
  struct Case {
    const char* What;
    void (*Break)(platform::MeshData&);
    bool Valid;
  };
  const Case cases[] = {
      {"untouched", [](platform::MeshData&) {}, true},
      {"short normals", [](platform::MeshData& m) { m.Normals.pop_back(); }, false},
      {"extra uvs", [](platform::MeshData& m) { m.Uvs.assign(4, glm::vec2(0)); }, false},
      {"index past the end", [](platform::MeshData& m) { m.Indices[1] = 3; }, false},
      {"half a triangle", [](platform::MeshData& m) { m.Indices.push_back(0); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh triangle, so one break cannot hide another. With three
    // vertices the valid indices are 0 to 2, which makes 3 the first bad one.
    platform::MeshData mesh = Triangle(true);
    c.Break(mesh);
    EXPECT_EQ(mesh.IsValid(), c.Valid) << c.What;
  }
}

}  // namespace
