/*
 * Builds the level map's ground, stops and connecting strips as vertex-coloured meshes. A map
 * piece stacks boxes for soil, grass and sand, then walks along both edges and places a tree or a
 * rock in each slot. All placement comes from one number sequence seeded by the variant, so the
 * order and number of draws decide the whole layout.
 */
#include "platform/render/meshes/MapMeshes.h"

#include <algorithm>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/meshes/MeshBuilder.h"

namespace platform::meshes {

namespace {
constexpr glm::vec4 Grass{0.56f, 0.82f, 0.45f, 1.0f};
constexpr glm::vec4 Soil{0.66f, 0.5f, 0.34f, 1.0f};
constexpr glm::vec4 Bark{0.55f, 0.37f, 0.22f, 1.0f};
constexpr glm::vec4 Leaves{0.3f, 0.66f, 0.38f, 1.0f};
constexpr glm::vec4 Stone{0.72f, 0.72f, 0.76f, 1.0f};
constexpr glm::vec4 Sand{0.96f, 0.88f, 0.66f, 1.0f};

// The decorations are a pure function of the variant: the game's random
// source is not touched, so building the map never changes a level replay.
class Scatter {
 public:
  explicit Scatter(int variant) : state(0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(variant) * 0xbf58476d1ce4e5b9ull) {}
  float Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the top 24 bits, because the low bits of such a generator repeat quickly. A float
    // holds 24 bits exactly, so the result stays below 1.
    return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  uint64_t state;
};

void Tree(MeshBuilder& builder, float x, float z, float size) {
  builder.SetColour(Bark);
  builder.Cylinder({x, 0.0f, z}, {0.0f, 0.35f * size, 0.0f}, 0.08f * size, 8);
  builder.SetColour(Leaves);
  const ProfilePoint crown[] = {{0.0f, 0.3f * size}, {0.42f * size, 0.3f * size}, {0.0f, 1.3f * size}};
  // The crown is turned around the y axis at the origin, so it has to be moved to the trunk. It
  // starts at 0.3 of the size, just below the trunk's top at 0.35, which leaves no gap.
  builder.SetTransform(glm::translate(glm::mat4(1.0f), {x, 0.0f, z}));
  builder.Lathe(crown, 10, false);
  // Later shapes give their positions in piece space and would be shifted if this were left set.
  builder.ResetTransform();
}

void Rock(MeshBuilder& builder, float x, float z, float size) {
  builder.SetColour(Stone);
  builder.BevelBox({x - 0.25f * size, 0.0f, z - 0.2f * size}, {x + 0.25f * size, 0.22f * size, z + 0.2f * size},
                   0.08f * size);
}
}  // namespace

MeshData MapPiece(const MapPieceSettings& settings) {
  const float length = std::max(settings.Length, 1.0f);
  // At 7.5 the range for decorations is still 3.1 to 3.15. The widest crown, 0.46 in radius, then
  // clears both the sand at 2.6 and the outer edge at 3.75.
  const float width = std::max(settings.Width, 7.5f);
  MeshBuilder builder;
  builder.SetColour(Soil);
  builder.Box({-width * 0.5f, -0.6f, -length * 0.5f}, {width * 0.5f, -0.1f, length * 0.5f});
  builder.SetColour(Grass);
  builder.Box({-width * 0.5f, -0.1f, -length * 0.5f}, {width * 0.5f, 0.0f, length * 0.5f});
  // A sandy band under the stops' path.
  builder.SetColour(Sand);
  // Raised by 0.01 so that it does not flicker against the grass at the same height.
  builder.Box({-2.6f, 0.0f, -length * 0.5f}, {2.6f, 0.01f, length * 0.5f});

  Scatter scatter(settings.Variant);
  const float margin = 0.6f;
  const int count = std::max(2, static_cast<int>(length / 2.0f));
  for (int i = 0; i < count; ++i) {
    for (float sideSign : {-1.0f, 1.0f}) {
      const float x = sideSign * scatter.Range(3.1f, std::max(3.1f, width * 0.5f - margin));
      // Each decoration keeps to the middle of its own slot: with length 12 there are 6 slots a
      // side, and the first spans -5.6 to -4.4.
      const float z = -length * 0.5f + length * (static_cast<float>(i) + scatter.Range(0.2f, 0.8f)) / count;
      const float size = scatter.Range(0.7f, 1.1f);
      if (scatter.Next() < 0.7f) {
        Tree(builder, x, z, size);
      } else {
        Rock(builder, x, z, size);
      }
    }
  }
  return builder.Build();
}

MeshData LevelStop() {
  MeshBuilder builder;
  // Listed from the bottom up and back to the axis, which makes the lathe's normals point
  // outwards.
  const ProfilePoint pedestal[] = {{0.0f, 0.0f},   {0.5f, 0.0f},   {0.5f, 0.08f},
                                   {0.44f, 0.15f}, {0.0f, 0.15f}};
  builder.Lathe(pedestal, 24, false);
  return builder.Build();
}

MeshData LevelStopConnector() {
  MeshBuilder builder;
  builder.Box({-0.08f, 0.0f, 0.0f}, {0.08f, 0.03f, 1.0f});
  return builder.Build();
}

}  // namespace platform::meshes
