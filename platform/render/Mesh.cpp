/*
 * Keeps mesh data on the CPU and copies it into GL buffers when Bind needs them. SetData makes no
 * GL calls: it stores the data, recomputes the bounds and marks the mesh dirty. Bind uploads if
 * the data or the GL context has changed since the last upload, and the destructor gives the
 * buffers back.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include <glm/common.hpp>
#include <vector>

#include "platform/render/Gl.h"

namespace platform {
namespace {

// One interleaved vertex as the shaders read it (locations 0..3).
struct Vertex {
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 Uv;
  glm::vec4 Colour;
};

}  // namespace

Mesh::Mesh(MeshData value) { SetData(std::move(value)); }

Mesh::~Mesh() { Release(); }

void Mesh::SetData(MeshData value) {
  data = std::move(value);
  dirty = true;
  if (data.Positions.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box: x values 2 and 5
  // give 2..5, not 0..5.
  boundsMin = boundsMax = data.Positions.front();
  for (const glm::vec3& p : data.Positions) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
}

void Mesh::Release() const {
  // Names mean something only in the context that made them. After a context change the same
  // numbers could belong to other objects, so they are forgotten without a delete.
  if (vao && generation == gl::ContextGeneration() && gl::HasContext()) {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
  vao = vbo = ibo = 0;
}

void Mesh::Upload() const {
  if (generation != gl::ContextGeneration()) vao = vbo = ibo = 0;  // names of a dead context
  if (!vao) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  generation = gl::ContextGeneration();
  dirty = false;

  std::vector<Vertex> vertices(data.Positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].Position = data.Positions[i];
    // Defaults are chosen per vertex, so a short stream is topped up: with 4 positions and 2
    // normals, vertices 2 and 3 point up.
    vertices[i].Normal = i < data.Normals.size() ? data.Normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    vertices[i].Uv = i < data.Uvs.size() ? data.Uvs[i] : glm::vec2(0.0f);
    vertices[i].Colour = i < data.Colours.size() ? data.Colours[i] : glm::vec4(1.0f);
  }
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  // The index buffer binding is recorded in the bound vertex array, so this must come after
  // glBindVertexArray. It lets Bind later bind the array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(uint32_t)),
               data.Indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Colour)));
}

bool Mesh::Bind() const {
  if (!gl::HasContext() || data.Indices.empty()) return false;
  if (dirty || generation != gl::ContextGeneration() || !vao) {
    Upload();
    return true;  // Upload leaves the vertex array bound
  }
  glBindVertexArray(vao);
  return true;
}

}  // namespace platform
