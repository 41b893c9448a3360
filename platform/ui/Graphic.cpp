/*
 * Builds the triangles a graphic draws and keeps them between draws. MeshFor is the entry: it
 * calls the overridable OnPopulateMesh, which fills the mesh through the UiMesh helpers.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

namespace platform {

uint32_t UiMesh::AddVertex(glm::vec2 position, glm::vec4 color, glm::vec2 uv) {
  Vertices.push_back({position, uv, color});
  return static_cast<uint32_t>(Vertices.size() - 1);
}

void UiMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  Indices.push_back(a);
  Indices.push_back(b);
  Indices.push_back(c);
}

// Corners run bottom-left, top-left, top-right, bottom-right, and the two triangles share the
// diagonal from a to c.
void UiMesh::AddQuad(glm::vec4 rect, glm::vec4 color, glm::vec4 uv) {
  const uint32_t a = AddVertex({rect.x, rect.y}, color, {uv.x, uv.y});
  const uint32_t b = AddVertex({rect.x, rect.y + rect.w}, color, {uv.x, uv.w});
  const uint32_t c = AddVertex({rect.x + rect.z, rect.y + rect.w}, color, {uv.z, uv.w});
  const uint32_t d = AddVertex({rect.x + rect.z, rect.y}, color, {uv.z, uv.y});
  AddTriangle(a, b, c);
  AddTriangle(c, d, a);
}

void Graphic::SetColor(glm::vec4 value) {
  if (value == color) return;
  color = value;
  // Colour is baked into the vertices, so the mesh must be rebuilt; SetTint, by contrast, leaves
  // the mesh as it is.
  dirty = true;
}

glm::vec4 Graphic::LocalRect() const {
  const RectTransform* rect = GetComponent<RectTransform>();
  return rect ? rect->Rect() : glm::vec4(0.0f);
}

const UiMesh& Graphic::MeshFor(glm::vec4 rect) {
  if (dirty || rect != meshRect) {
    mesh.Clear();
    OnPopulateMesh(mesh, rect);
    meshRect = rect;
    dirty = false;
  }
  return mesh;
}

void Graphic::OnPopulateMesh(UiMesh& m, glm::vec4 rect) { m.AddQuad(rect, color); }

}  // namespace platform
