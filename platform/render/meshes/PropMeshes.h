#pragma once
#include <array>

#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"

namespace platform::meshes {

/// Widest radius of a balloon's body, world units.
inline constexpr float BalloonRadius = 0.14f;

/// A round balloon, slightly narrower at the bottom, with a little knot
/// underneath. The origin is the middle of the body; u runs round it and v
/// from the knot to the crown, so a glint can sweep across it.
MeshData Balloon();

/// A holder's tray, three balloons wide along x, its top at y 0.
MeshData HolderBody();
/// The lid laid on a holder's tray, its underside at y 0.
MeshData HolderCap();
/// Where a holder's three balloons sit, in the body's space, left to right.
std::array<glm::vec3, 3> HolderSlotPositions();

/// One link of the rope: a round bar of the given length along x, centred
/// on the origin. Vertex colour white, so the material colours it.
MeshData RopeSegment(float length = 0.5f, float radius = 0.04f);

/// The power-up tools, painted in their own vertex colours. Each stands on
/// its grip at the origin and points up +y.
MeshData Wand();
MeshData Hammer();
MeshData Cooler();

}  // namespace platform::meshes
