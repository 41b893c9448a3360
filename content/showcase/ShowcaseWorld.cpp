/*
 * Generates the showcase's cube and sphere meshes in code and fills a scene with a camera, a sun,
 * a gradient background and a row of coloured shapes. Both generators pass their faces through
 * AddTriangle, which settles the winding from an outward direction, so they need not track corner
 * order themselves. AddShowcaseWorld then walks a constant table of shapes that share two meshes
 * and one material and differ by their property blocks. The returned struct gives later code
 * access to the camera, the background material and the shapes.
 */
#include <cmath>
#include <utility>
#include <numbers>

#include <glm/geometric.hpp>

#include "content/showcase/Showcase.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"

namespace quillmoor {
namespace {

// Seen from outside, a triangle's corners must run counter-clockwise on
// screen; in this y-up, left-handed world that means cross(b - a, c - a)
// points into the shape. Each triangle is given with its outward direction
// and turned round when needed.
void AddTriangle(platform::MeshData& mesh, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
  const glm::vec3& pa = mesh.Positions[a];
  // For the cube's +x face, b - a is (0, 1, 0) and c - a is (0, 1, 1). Their cross product is (1,
  // 0, 0), which points outward, so b and c change places.
  if (glm::dot(glm::cross(mesh.Positions[b] - pa, mesh.Positions[c] - pa), outward) > 0.0f) std::swap(b, c);
  mesh.Indices.insert(mesh.Indices.end(), {a, b, c});
}

// A unit cube centred on the origin. Each face has four vertices of its own, 24 in all, because a
// corner shared between faces could hold just one normal and the edges would shade as if rounded.
platform::MeshData Cube() {
  platform::MeshData mesh;
  const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // u must not be parallel to n, or the cross product below would be zero and the face would
    // collapse. The y faces therefore use the x axis and the others use y.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<uint32_t>(mesh.Positions.size());
    for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      mesh.Positions.push_back(0.5f * (n + corner.x * u + corner.y * v));
      mesh.Normals.push_back(n);
      // Maps corner values from -1..1 to texture coordinates 0..1.
      mesh.Uvs.push_back(corner * 0.5f + 0.5f);
    }
    AddTriangle(mesh, base, base + 1, base + 2, n);
    AddTriangle(mesh, base, base + 2, base + 3, n);
  }
  return mesh;
}

// A sphere of radius 0.5 with its poles on the y axis. Both counts are used as divisors and must
// be positive. 16 rings and 24 segments give 17 rows of 25 vertices, 425 in all.
platform::MeshData Sphere(int rings, int segments) {
  platform::MeshData mesh;
  for (int r = 0; r <= rings; ++r) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the positions of the first, so the texture coordinate can end at 1
    // instead of jumping back to 0 inside a strip.
    for (int s = 0; s <= segments; ++s) {
      const float around = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
      mesh.Positions.push_back(0.5f * n);
      mesh.Normals.push_back(n);
      mesh.Uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                            1.0f - static_cast<float>(r) / static_cast<float>(rings));
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * stride + s;
      const uint32_t b = a + stride;
      // The sphere surrounds the origin, so the middle of a patch also serves as its outward
      // direction.
      const glm::vec3 centre = 0.25f * (mesh.Positions[a] + mesh.Positions[a + 1] + mesh.Positions[b] + mesh.Positions[b + 1]);
      // In the top row a and a + 1 meet at the pole, and in the bottom row b and b + 1 do. The
      // triangle using that edge would have no area, so it is skipped, leaving 720 triangles for
      // 16 by 24.
      if (r != 0) AddTriangle(mesh, a, a + 1, b, centre);
      if (r + 1 != static_cast<uint32_t>(rings)) AddTriangle(mesh, a + 1, b + 1, b, centre);
    }
  }
  return mesh;
}

// Round selects the sphere mesh over the cube, and also leaves out the turn that the blocks get.
struct ShapeSpec {
  const char* Name;
  bool Round;
  glm::vec3 Position;
  glm::vec4 Color;
  float Metallic;
};

// Bright, friendly colours, far apart so every shape reads on its own.
constexpr ShapeSpec ShapeSpecs[] = {
    {"Red Block", false, {-1.6f, 0.0f, 1.0f}, {0.92f, 0.26f, 0.30f, 1.0f}, 0.0f},
    {"Green Block", false, {0.0f, 0.0f, 1.0f}, {0.30f, 0.80f, 0.36f, 1.0f}, 0.0f},
    {"Blue Block", false, {1.6f, 0.0f, 1.0f}, {0.25f, 0.45f, 0.95f, 1.0f}, 0.0f},
    {"Yellow Balloon", true, {-1.0f, 1.3f, 2.2f}, {0.98f, 0.84f, 0.20f, 1.0f}, 0.5f},
    {"Purple Balloon", true, {1.0f, 1.3f, 2.2f}, {0.66f, 0.36f, 0.90f, 1.0f}, 0.5f},
};

}  // namespace

// The camera and shape pointers refer to objects held by the scene and are valid while those live.
// The background material is shared with the render settings.
ShowcaseWorld AddShowcaseWorld(platform::Scene& scene) {
  ShowcaseWorld world;

  platform::SceneObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.Transform().SetPosition({0.0f, 3.4f, -7.2f});
  // Pitched down 20 degrees from a height of 3.4, the view's centre line meets y = 0 at about z =
  // 2.1, near the shapes.
  cameraObject.Transform().SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
  world.Camera = &cameraObject.AddComponent<platform::Camera>();
  world.Camera->FieldOfView = 50.0f;

  platform::SceneObject& sun = scene.CreateObject("Sun");
  sun.Transform().SetLocalEulerAngles({50.0f, 30.0f, 0.0f});
  sun.AddComponent<platform::DirectionalLight>();

  world.Background = std::make_shared<platform::Material>(platform::Shaders::Background());
  world.Background->SetColor("_TopColor", {0.55f, 0.78f, 0.98f, 1.0f});
  world.Background->SetColor("_BottomColor", {0.99f, 0.90f, 0.78f, 1.0f});
  scene.Service<platform::RenderSettings>().Background = world.Background;

  const auto block = std::make_shared<platform::Mesh>(Cube());
  const auto balloon = std::make_shared<platform::Mesh>(Sphere(16, 24));
  const auto material = std::make_shared<platform::Material>(platform::Shaders::Lit());

  platform::SceneObject& group = scene.CreateObject("Shapes");
  platform::MaterialPropertyBlock scratch;
  for (const ShapeSpec& spec : ShapeSpecs) {
    platform::SceneObject& shape = scene.CreateObject(spec.Name, &group.Transform());
    shape.Transform().SetLocalPosition(spec.Position);
    if (!spec.Round) shape.Transform().SetLocalEulerAngles({0.0f, 20.0f, 0.0f});
    auto& renderer = shape.AddComponent<platform::MeshRenderer>(spec.Round ? balloon : block, material);
    // Emptied for each shape, so nothing set for the previous one carries over.
    scratch.Clear();
    scratch.SetColor("_Color", spec.Color);
    scratch.SetFloat("_Metallic", spec.Metallic);
    renderer.SetPropertyBlock(scratch);
    world.Shapes.push_back(&shape);
  }
  return world;
}

}  // namespace quillmoor
