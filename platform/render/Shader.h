#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/Material.h"

namespace platform {

/// What a property of a shader holds.
enum class PropertyType { Color, Float };

/// One property a shader reads per drawn instance, with the value used when
/// neither the material nor the renderer's property block sets it.
struct ShaderProperty {
  std::string Name;
  PropertyType Type = PropertyType::Color;
  glm::vec4 Default{1.0f};
  int Id = -1;  ///< filled by the shader
};

/// Where a property's value sits in the per-instance data: which vec4 slot and,
/// for a float, which component of it.
struct PropertySlot {
  int Slot = -1;
  int Component = 0;  ///< 0..3 for floats; colours fill the whole slot
};

/// GLSL bodies of a shader, written against a prelude the engine adds.
///
/// Vertex stage inputs: a_Position (vec3), a_Normal (vec3), a_Uv (vec2),
/// a_Colour (vec4), i_Model (mat4, the instance's object-to-world matrix).
/// Both stages see the uniforms u_View, u_Projection (mat4), u_CameraPosition,
/// u_LightDirection (unit vector from the surface towards the light),
/// u_LightColour, u_Ambient (vec3), u_ScreenSize (vec2, pixels), u_MainTex
/// (sampler2D). Each property is available by its own name (_Color, _Metallic)
/// in both stages; the vertex body must call qm_PassInstance() so the fragment
/// stage receives the instance's values. The fragment body writes o_Colour.
struct ShaderSource {
  std::string Name;
  std::string Vertex;
  std::string Fragment;
  std::vector<ShaderProperty> Properties;
  int Queue = RenderQueues::Geometry;
  BlendMode Blend = BlendMode::Opaque;
};

/// A GPU program plus the list of properties it takes per instance. Up to four
/// vec4 slots of instance data: each colour takes a slot, floats share slots
/// four to one. Compiled on first use in the current GL context.
class Shader {
 public:
  static constexpr int MaxSlots = 4;

  explicit Shader(ShaderSource source);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& Name() const { return source.Name; }
  const std::vector<ShaderProperty>& Properties() const { return source.Properties; }
  int SlotCount() const { return slotCount; }
  /// The property with this id, or null.
  const ShaderProperty* FindProperty(int id) const;
  /// Where the property lives in the instance data (Slot −1: the shader ignores it).
  PropertySlot SlotOf(int id) const;
  /// The instance slots filled with every property's default.
  const std::vector<glm::vec4>& DefaultSlots() const { return defaults; }
  int DefaultQueue() const { return source.Queue; }
  BlendMode DefaultBlend() const { return source.Blend; }

  /// Makes the program current, compiling it first if needed. False (logged
  /// once) when it does not compile.
  bool Use() const;
  /// Location of a uniform of the current program (−1: unused by the shader).
  int UniformLocation(const char* name) const;

  /// The full GLSL text of each stage, prelude included (for diagnostics).
  std::string VertexText() const;
  std::string FragmentText() const;

 private:
  void Compile() const;
  std::string Prelude(bool vertex) const;

  ShaderSource source;
  std::vector<PropertySlot> slotById;  // indexed by property id
  std::vector<glm::vec4> defaults;
  int slotCount = 0;
  mutable unsigned program = 0;
  mutable uint64_t generation = 0;
  mutable bool failed = false;
};

/// The engine's own shaders, made once and shared.
namespace Shaders {
/// Lit surface for blocks, balloons and holders: "_Color" times the vertex
/// colour, one directional light over a soft ambient, "_Metallic" for a
/// sharper highlight, and the balloon's glint: "_ShineStrength" shows a bright
/// band that "_ShineProgress" (−0.5 → 1.5) sweeps diagonally across the
/// surface, "_FlashStrength" (0 → 3) a brief white glow.
std::shared_ptr<const Shader> Lit();
/// "_Color" times the vertex colour, no lighting.
std::shared_ptr<const Shader> Unlit();
/// A vertical gradient filling the screen from "_BottomColor" at the bottom
/// edge to "_TopColor" at the top; drawn before everything else.
std::shared_ptr<const Shader> Background();
/// The main texture times "_Color" times the vertex colour, unlit, alpha
/// blended: sprites and particles.
std::shared_ptr<const Shader> Sprite();
}  // namespace Shaders

}  // namespace platform
