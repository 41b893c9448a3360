/*
 * Gives property names numeric ids and stores material values under those ids. PropertyToID fills
 * one mutex-guarded table shared by the whole program, PropertyValues keeps a short list of (id,
 * vec4) pairs, and Material adds draw state and a version that grows with each set. A read by name
 * tries the material's own values, then the shader's default, then a constant.
 */
#include "platform/render/Material.h"

#include <cassert>
#include <mutex>
#include <unordered_map>

#include "platform/render/Shader.h"

namespace platform {
namespace {

struct PropertyNames {
  std::mutex lock;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

PropertyNames& Names() {
  static PropertyNames table;
  return table;
}

}  // namespace

int PropertyToID(std::string_view name) {
  PropertyNames& table = Names();
  std::lock_guard guard(table.lock);
  // The new id is the current length of names, so it is also the name's index there: the first
  // name gets 0, the second 1. A repeated name keeps its id, because try_emplace leaves an
  // existing entry alone.
  auto [it, added] = table.ids.try_emplace(std::string(name), static_cast<int>(table.names.size()));
  if (added) table.names.emplace_back(name);
  return it->second;
}

const std::string& PropertyName(int id) {
  static const std::string none;
  PropertyNames& table = Names();
  std::lock_guard guard(table.lock);
  if (id < 0 || id >= static_cast<int>(table.names.size())) return none;
  return table.names[static_cast<size_t>(id)];
}

void PropertyValues::Put(int id, glm::vec4 value) {
  for (auto& entry : values) {
    // Overwriting in place keeps ids unique and leaves the entry at its first-set position.
    if (entry.first == id) {
      entry.second = value;
      return;
    }
  }
  values.emplace_back(id, value);
}

void PropertyValues::SetColor(int id, glm::vec4 colour) { Put(id, colour); }
void PropertyValues::SetFloat(int id, float value) { Put(id, glm::vec4(value, 0.0f, 0.0f, 0.0f)); }

glm::vec4 PropertyValues::GetColor(int id, glm::vec4 fallback) const {
  for (const auto& entry : values)
    if (entry.first == id) return entry.second;
  return fallback;
}

float PropertyValues::GetFloat(int id, float fallback) const {
  for (const auto& entry : values)
    if (entry.first == id) return entry.second.x;
  return fallback;
}

bool PropertyValues::Has(int id) const {
  for (const auto& entry : values)
    if (entry.first == id) return true;
  return false;
}

// Members initialise in declaration order, so the depth flags can read queue and blend. An alpha
// shader at queue 3000 tests depth without writing it; queue 1000 does neither. Later SetQueue and
// SetBlend calls leave both flags unchanged.
Material::Material(std::shared_ptr<const Shader> s)
    : shader(std::move(s)),
      queue(shader ? shader->DefaultQueue() : RenderQueues::Geometry),
      blend(shader ? shader->DefaultBlend() : BlendMode::Opaque),
      depthWrite(blend == BlendMode::Opaque && queue != RenderQueues::Background),
      depthTest(queue != RenderQueues::Background) {
  assert(shader && "a material needs a shader");
}

void Material::SetColor(int id, glm::vec4 colour) {
  values.SetColor(id, colour);
  ++version;
}

void Material::SetFloat(int id, float value) {
  values.SetFloat(id, value);
  ++version;
}

glm::vec4 Material::GetColor(std::string_view propertyName) const {
  const int id = PropertyToID(propertyName);
  // Has comes first because GetColor alone cannot tell a stored white from its white fallback.
  if (values.Has(id)) return values.GetColor(id);
  if (const ShaderProperty* p = shader->FindProperty(id)) return p->Default;
  return glm::vec4(1.0f);
}

float Material::GetFloat(std::string_view propertyName) const {
  const int id = PropertyToID(propertyName);
  if (values.Has(id)) return values.GetFloat(id);
  if (const ShaderProperty* p = shader->FindProperty(id)) return p->Default.x;
  return 0.0f;
}

}  // namespace platform
