/*
 * Joins one mesh onto another while keeping the per-vertex arrays aligned, and checks that
 * alignment and the triangle indices.
 */
#include "platform/render/MeshData.h"

namespace platform {

namespace {
template <typename T>
void AppendStream(std::vector<T>& into, const std::vector<T>& from, size_t intoVertices, size_t fromVertices,
                  T fallback) {
  if (into.empty() && from.empty()) return;
  // Pads for the vertices already there before adding the new ones: 3 old vertices without colours
  // and 2 new coloured ones give 3 white entries followed by the 2 colours.
  into.resize(intoVertices, fallback);
  if (from.empty()) {
    into.resize(intoVertices + fromVertices, fallback);
  } else {
    into.insert(into.end(), from.begin(), from.end());
  }
}
}  // namespace

void MeshData::Append(const MeshData& other) {
  // Taken before Positions grows, since it is the offset for the new indices: with 4 vertices
  // present, index 2 becomes 6.
  const size_t base = Positions.size();
  const size_t added = other.Positions.size();
  AppendStream(Normals, other.Normals, base, added, glm::vec3(0.0f, 1.0f, 0.0f));
  AppendStream(Uvs, other.Uvs, base, added, glm::vec2(0.0f));
  AppendStream(Colours, other.Colours, base, added, glm::vec4(1.0f));
  Positions.insert(Positions.end(), other.Positions.begin(), other.Positions.end());
  Indices.reserve(Indices.size() + other.Indices.size());
  for (uint32_t index : other.Indices) Indices.push_back(static_cast<uint32_t>(base) + index);
}

bool MeshData::IsValid() const {
  const size_t n = Positions.size();
  if (!Normals.empty() && Normals.size() != n) return false;
  if (!Uvs.empty() && Uvs.size() != n) return false;
  if (!Colours.empty() && Colours.size() != n) return false;
  if (Indices.size() % 3 != 0) return false;
  for (uint32_t index : Indices) {
    if (index >= n) return false;
  }
  return true;
}

}  // namespace platform
