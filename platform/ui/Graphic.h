#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiTexture.h"

namespace platform {

/// One vertex of a UI mesh: position in the graphic's local rectangle space
/// (UI units, pivot at the origin), texture coordinate and colour.
struct UiVertex {
  glm::vec2 Position{0.0f};
  glm::vec2 Uv{0.0f};
  glm::vec4 Color{1.0f};
};

/// The triangles a graphic draws, in its own local space.
struct UiMesh {
  std::vector<UiVertex> Vertices;
  std::vector<uint32_t> Indices;

  void Clear() {
    Vertices.clear();
    Indices.clear();
  }
  /// Adds a vertex and returns its index.
  uint32_t AddVertex(glm::vec2 position, glm::vec4 color, glm::vec2 uv = glm::vec2(0.0f));
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  /// Adds an axis-aligned quad (x, y, w, h) with the UV rectangle (u0, v0, u1, v1).
  void AddQuad(glm::vec4 rect, glm::vec4 color, glm::vec4 uv = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
};

/// Base of everything a canvas draws. A graphic draws the mesh it populates
/// for its rectangle (an object's RectTransform), tinted by its colour, the
/// tint a control puts on it, and the alpha of the groups above it. The mesh
/// is rebuilt only when marked dirty or when the rectangle changes.
class Graphic : public Component {
 public:
  glm::vec4 Color() const { return color; }
  void SetColor(glm::vec4 value);
  /// Whether the UI hit test sees this graphic.
  bool RaycastTarget = true;

  /// A multiplier controls set for their states (pressed, disabled); runtime only.
  glm::vec4 Tint() const { return tint; }
  void SetTint(glm::vec4 value) { tint = value; }

  /// Asks for the mesh to be rebuilt before it is next drawn.
  void SetVerticesDirty() { dirty = true; }
  /// The mesh for the given local rectangle, rebuilt when needed.
  const UiMesh& MeshFor(glm::vec4 rect);
  /// The texture the mesh samples; null draws with plain white.
  virtual const UiTexture* MainTexture() const { return nullptr; }

  /// The rectangle of the graphic's object in local space (zero without one).
  glm::vec4 LocalRect() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic& other)
      : Component(other), RaycastTarget(other.RaycastTarget), color(other.color) {}
  /// Fills the mesh for the rectangle (x, y, w, h); the default is one quad.
  virtual void OnPopulateMesh(UiMesh& mesh, glm::vec4 rect);

 private:
  glm::vec4 color{1.0f};
  glm::vec4 tint{1.0f};
  UiMesh mesh;
  glm::vec4 meshRect{-1.0f};
  bool dirty = true;
};

/// A graphic whose mesh a derived component supplies (rounded cards, badges):
/// override OnPopulateMesh and call SetVerticesDirty when its shape changes.
class MeshGraphic : public ComponentOf<MeshGraphic, Graphic> {
 public:
  /// The rectangle to build the mesh in (x, y, w, h), local UI units.
  glm::vec4 PixelAdjustedRect() const { return LocalRect(); }

 protected:
  void OnPopulateMesh(UiMesh& mesh, glm::vec4 rect) override { Graphic::OnPopulateMesh(mesh, rect); }
};

}  // namespace platform
