#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {

class Shader;
class Texture;

/// The number that stands for a property name ("_Color"), the same for the
/// whole run. Look names up once and keep the number, like the balloon does
/// for its shine values.
int PropertyToID(std::string_view name);
/// The name behind an id (empty for an unknown id).
const std::string& PropertyName(int id);

/// Named colour and float values. Colours are RGBA 0..1; a float is stored in
/// the first component. Setting a name again replaces its value.
class PropertyValues {
 public:
  void SetColor(int id, glm::vec4 colour);
  void SetColor(std::string_view name, glm::vec4 colour) { SetColor(PropertyToID(name), colour); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
  /// The colour under the id, or fallback when it was never set.
  glm::vec4 GetColor(int id, glm::vec4 fallback = glm::vec4(1.0f)) const;
  glm::vec4 GetColor(std::string_view name, glm::vec4 fallback = glm::vec4(1.0f)) const {
    return GetColor(PropertyToID(name), fallback);
  }
  float GetFloat(int id, float fallback = 0.0f) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const { return GetFloat(PropertyToID(name), fallback); }
  bool Has(int id) const;
  bool Has(std::string_view name) const { return Has(PropertyToID(name)); }
  bool IsEmpty() const { return values.empty(); }
  /// Forgets every value.
  void Clear() { values.clear(); }

  /// (id, value) pairs in the order they were first set.
  const std::vector<std::pair<int, glm::vec4>>& Entries() const { return values; }

 private:
  void Put(int id, glm::vec4 value);
  std::vector<std::pair<int, glm::vec4>> values;
};

/// Per-renderer overrides of a material's properties. The game keeps one block
/// as scratch: clear it, set values, hand it to a renderer, which keeps its own
/// copy (so the scratch block can be reused for the next renderer at once);
/// or read a renderer's current values back into it, change some, and apply.
class MaterialPropertyBlock : public PropertyValues {};

/// How a material's surfaces blend with what is already drawn.
enum class BlendMode { Opaque, Alpha, Additive };

/// Draw order groups: lower first. Background 1000, opaque geometry 2000,
/// transparent surfaces from 3000 on (drawn back to front).
struct RenderQueues {
  static constexpr int Background = 1000;
  static constexpr int Geometry = 2000;
  static constexpr int Transparent = 3000;
};

/// A shader with property values and how it blends. Shared by many renderers
/// (hold it in a shared_ptr); renderers that share mesh and material are drawn
/// together in one instanced call, each with its own property block values.
class Material {
 public:
  explicit Material(std::shared_ptr<const Shader> shader);

  const std::shared_ptr<const Shader>& GetShader() const { return shader; }
  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }

  void SetColor(int id, glm::vec4 colour);
  void SetColor(std::string_view name, glm::vec4 colour) { SetColor(PropertyToID(name), colour); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
  /// This material's value, else the shader's default, else the fallback.
  glm::vec4 GetColor(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  const PropertyValues& Values() const { return values; }

  /// The picture the shader samples as its main texture (none: plain white).
  void SetTexture(std::shared_ptr<const Texture> texture) { mainTexture = std::move(texture); }
  const std::shared_ptr<const Texture>& GetTexture() const { return mainTexture; }

  /// Draw order group; defaults to the shader's.
  int Queue() const { return queue; }
  void SetQueue(int value) { queue = value; }
  BlendMode Blend() const { return blend; }
  void SetBlend(BlendMode mode) { blend = mode; }
  bool DepthWrite() const { return depthWrite; }
  void SetDepthWrite(bool value) { depthWrite = value; }
  bool DepthTest() const { return depthTest; }
  void SetDepthTest(bool value) { depthTest = value; }
  /// Whether faces seen from behind are skipped (on by default).
  bool CullBackFaces() const { return cullBackFaces; }
  void SetCullBackFaces(bool value) { cullBackFaces = value; }

  /// Changes every time a value is set; the renderer re-reads the defaults then.
  uint64_t Version() const { return version; }

 private:
  std::shared_ptr<const Shader> shader;
  std::string name;
  PropertyValues values;
  std::shared_ptr<const Texture> mainTexture;
  int queue;
  BlendMode blend;
  bool depthWrite;
  bool depthTest;
  bool cullBackFaces = true;
  uint64_t version = 1;
};

}  // namespace platform
