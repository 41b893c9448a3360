/*
 * Builds the prop meshes in code from lathes, boxes, cylinders and one prism. Each mesh function
 * fills its own MeshBuilder with overlapping closed parts and moves the result out with Build, so
 * calls share nothing but the constants and can come in any order. The tools set a colour before
 * each part; the other props set none and stay white.
 */
#include "platform/render/meshes/PropMeshes.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec2.hpp>

#include "platform/render/meshes/MeshBuilder.h"

namespace platform::meshes {

namespace {
constexpr float Pi = 3.14159265359f;

constexpr glm::vec4 Wood{0.72f, 0.48f, 0.28f, 1.0f};
constexpr glm::vec4 Steel{0.62f, 0.66f, 0.72f, 1.0f};
constexpr glm::vec4 Gold{1.0f, 0.82f, 0.22f, 1.0f};
constexpr glm::vec4 Plum{0.45f, 0.28f, 0.62f, 1.0f};
constexpr glm::vec4 Ice{0.55f, 0.85f, 1.0f, 1.0f};
constexpr glm::vec4 Snow{0.95f, 0.98f, 1.0f, 1.0f};

constexpr float HolderWidth = 1.0f;
constexpr float HolderDepth = 0.38f;
constexpr float HolderHeight = 0.26f;
}  // namespace

MeshData Balloon() {
  constexpr int Rings = 14;
  constexpr float HalfHeight = BalloonRadius * 1.15f;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= Rings; ++i) {
    // The angle runs from 0 to Pi, so -cos(t) climbs from -1 to 1 and the profile goes from bottom
    // to top, as Lathe needs. At i = 7 the taper is 0.925, giving radius 0.1295 at height 0.
    const float t = Pi * static_cast<float>(i) / Rings;
    // Narrower towards the knot: 85 % of the full radius at the bottom.
    const float taper = 0.85f + 0.15f * (1.0f - std::cos(t)) * 0.5f;
    profile.push_back({BalloonRadius * std::sin(t) * taper, -HalfHeight * std::cos(t)});
  }
  // Rounding can leave sin(Pi) a hair off zero, and Lathe closes the shape at radius 0, so both
  // ends are set exactly.
  profile.front().Radius = 0.0f;
  profile.back().Radius = 0.0f;
  MeshBuilder builder;
  builder.Lathe(profile, 20, true);
  // The knot: a little flared tie poking out of the bottom.
  const float knotTop = -HalfHeight + 0.01f;
  const ProfilePoint knot[] = {
      {0.0f, -HalfHeight - 0.045f}, {0.03f, -HalfHeight - 0.045f}, {0.012f, -HalfHeight - 0.01f}, {0.014f, knotTop},
      {0.0f, knotTop}};
  builder.Lathe(knot, 10, false);
  return builder.Build();
}

MeshData HolderBody() {
  MeshBuilder builder;
  builder.BevelBox({-HolderWidth * 0.5f, -HolderHeight, -HolderDepth * 0.5f},
                   {HolderWidth * 0.5f, 0.0f, HolderDepth * 0.5f}, 0.04f);
  return builder.Build();
}

MeshData HolderCap() {
  MeshBuilder builder;
  builder.BevelBox({-HolderWidth * 0.52f, 0.0f, -HolderDepth * 0.54f}, {HolderWidth * 0.52f, 0.07f, HolderDepth * 0.54f},
                   0.025f);
  // A knob to lift it by.
  builder.Cylinder({0.0f, 0.06f, 0.0f}, {0.0f, 0.06f, 0.0f}, 0.06f, 12);
  return builder.Build();
}

std::array<glm::vec3, 3> HolderSlotPositions() {
  // A balloon's body reaches 0.161 below its origin, so at y 0.154 it sinks 0.007 into the tray's
  // top and the knot is hidden inside.
  const float y = BalloonRadius * 1.1f;
  return {glm::vec3(-0.32f, y, 0.0f), glm::vec3(0.0f, y, 0.0f), glm::vec3(0.32f, y, 0.0f)};
}

MeshData RopeSegment(float length, float radius) {
  MeshBuilder builder;
  builder.Cylinder({-length * 0.5f, 0.0f, 0.0f}, {length, 0.0f, 0.0f}, radius, 10);
  return builder.Build();
}

MeshData Wand() {
  MeshBuilder builder;
  builder.SetColour(Plum);
  builder.Cylinder({0, 0, 0}, {0, 0.75f, 0}, 0.035f, 10);
  // A five-pointed star on the tip, facing ±z.
  builder.SetColour(Gold);
  std::vector<glm::vec2> star;
  for (int i = 0; i < 10; ++i) {
    const float angle = Pi * 0.5f + Pi * static_cast<float>(i) / 5.0f;
    // Even points are the tips and odd ones the notches, 36 degrees apart. The outline is concave
    // but star-shaped around its centre, as Prism's fans require.
    const float r = i % 2 == 0 ? 0.17f : 0.075f;
    star.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  // The prism is built in xz; stand it up so its faces look along z.
  builder.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0.86f, 0}), glm::radians(90.0f), {1, 0, 0}));
  builder.Prism(star, {0, 0}, -0.03f, 0.03f);
  return builder.Build();
}

MeshData Hammer() {
  MeshBuilder builder;
  builder.SetColour(Wood);
  builder.Cylinder({0, 0, 0}, {0, 0.7f, 0}, 0.04f, 10);
  builder.SetColour(Steel);
  builder.Cylinder({-0.22f, 0.72f, 0}, {0.44f, 0, 0}, 0.12f, 16);
  // Bands round the faces of the head.
  builder.SetColour(Wood);
  // The bands are thinner than the head (0.1 against 0.12); each runs 0.02 into it and shows 0.03
  // beyond its face.
  builder.Cylinder({-0.25f, 0.72f, 0}, {0.05f, 0, 0}, 0.1f, 16);
  builder.Cylinder({0.2f, 0.72f, 0}, {0.05f, 0, 0}, 0.1f, 16);
  return builder.Build();
}

MeshData Cooler() {
  MeshBuilder builder;
  // A canister with a rounded shoulder, a valve and a nozzle.
  builder.SetColour(Ice);
  const ProfilePoint body[] = {{0.0f, 0.0f},   {0.15f, 0.0f},   {0.16f, 0.02f}, {0.16f, 0.42f},
                               {0.13f, 0.5f},  {0.07f, 0.54f},  {0.0f, 0.54f}};
  builder.Lathe(body, 18, false);
  builder.SetColour(Snow);
  builder.Cylinder({0, 0.53f, 0}, {0, 0.08f, 0}, 0.045f, 12);
  builder.Box({-0.025f, 0.57f, 0.0f}, {0.025f, 0.61f, 0.16f});
  // A plate on the front: its face at z 0.17 stands 0.01 proud of the wall of radius 0.16, and its
  // back lies inside the canister.
  builder.Box({-0.1f, 0.25f, 0.1f}, {0.1f, 0.33f, 0.17f});
  return builder.Build();
}

}  // namespace platform::meshes
