/*
 * Holds the GLSL text of the built-in shaders and wraps it in shared Shader objects. Lit, Unlit
 * and Sprite run the same vertex stage, and their fragment stages redeclare its outputs as inputs,
 * so the two lists must stay in step; Background has its own pair. Attributes, uniforms and
 * o_Colour are used without being declared, so the strings are not complete GLSL by themselves.
 */
#include "platform/render/Shader.h"

namespace platform::Shaders {
namespace {

// The normal goes out unnormalised, as i_Model may scale it; LitFragment normalises it per pixel.
// The untransformed position is passed on too, so that the glint is placed in object space and
// travels with the object.
const char* const StandardVertex = R"(
out vec3 v_WorldPosition;
out vec3 v_Normal;
out vec3 v_ObjectPosition;
out vec2 v_Uv;
out vec4 v_Colour;
void main() {
  qm_PassInstance();
  vec4 world = i_Model * vec4(a_Position, 1.0);
  v_WorldPosition = world.xyz;
  v_Normal = mat3(i_Model) * a_Normal;
  v_ObjectPosition = a_Position;
  v_Uv = a_Uv;
  v_Colour = a_Colour;
  gl_Position = u_Projection * u_View * world;
}
)";

// Flat and friendly: a wrapped diffuse term keeps the shadow side readable,
// the ambient lifts it further, and the highlight stays small.
const char* const LitFragment = R"(
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec3 v_ObjectPosition;
in vec2 v_Uv;
in vec4 v_Colour;
void main() {
  vec3 n = normalize(v_Normal);
  vec3 toCamera = normalize(u_CameraPosition - v_WorldPosition);
  vec3 base = _Color.rgb * v_Colour.rgb;
  float wrapped = clamp(dot(n, u_LightDirection) * 0.5 + 0.5, 0.0, 1.0);
  vec3 lit = base * (u_Ambient + u_LightColour * wrapped * wrapped);
  vec3 halfway = normalize(u_LightDirection + toCamera);
  float gloss = mix(16.0, 64.0, _Metallic);
  float highlight = pow(max(dot(n, halfway), 0.0), gloss) * mix(0.12, 0.5, _Metallic);
  lit += u_LightColour * highlight;
  // The glint: a soft diagonal band across the object, from its lower left
  // (progress -0.5) to its upper right (progress 1.5).
  float along = (v_ObjectPosition.x + v_ObjectPosition.y) * 0.5 + 0.5;
  float band = 1.0 - smoothstep(0.0, 0.18, abs(along - _ShineProgress));
  lit += vec3(band * _ShineStrength * 0.8);
  float rim = 1.0 - max(dot(n, toCamera), 0.0);
  lit += vec3(_FlashStrength * (0.08 + 0.25 * rim * rim));
  o_Colour = vec4(min(lit, vec3(1.0)), _Color.a * v_Colour.a);
}
)";

const char* const UnlitFragment = R"(
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec3 v_ObjectPosition;
in vec2 v_Uv;
in vec4 v_Colour;
void main() { o_Colour = _Color * v_Colour; }
)";

// Alpha is multiplied along with the colour, so the tint or the vertex colour can fade a sprite
// through the blend mode set in Sprite().
const char* const SpriteFragment = R"(
in vec3 v_WorldPosition;
in vec3 v_Normal;
in vec3 v_ObjectPosition;
in vec2 v_Uv;
in vec4 v_Colour;
void main() { o_Colour = texture(u_MainTex, v_Uv) * _Color * v_Colour; }
)";

// The background ignores its matrices: its mesh is a quad already in clip
// space, drawn behind everything.
const char* const BackgroundVertex = R"(
out float v_Height;
void main() {
  qm_PassInstance();
  v_Height = a_Position.y * 0.5 + 0.5;
  gl_Position = vec4(a_Position.xy, 0.999999, 1.0);
}
)";

// Height is 0 at clip y = -1 and 1 at y = 1, so the middle of the screen is an even mix of both
// colours.
const char* const BackgroundFragment = R"(
in float v_Height;
void main() { o_Colour = mix(_BottomColor, _TopColor, clamp(v_Height, 0.0, 1.0)); }
)";

}  // namespace

std::shared_ptr<const Shader> Lit() {
  // The static is initialised once, even if threads race to the first call, and its reference
  // keeps the shader alive until the program exits.
  static const auto shader = std::make_shared<const Shader>(ShaderSource{
      .Name = "Lit",
      .Vertex = StandardVertex,
      .Fragment = LitFragment,
      .Properties = {{"_Color", PropertyType::Color, glm::vec4(1.0f)},
                     {"_Metallic", PropertyType::Float, glm::vec4(0.0f)},
                     {"_ShineStrength", PropertyType::Float, glm::vec4(0.0f)},
                     {"_ShineProgress", PropertyType::Float, glm::vec4(-0.5f)},
                     {"_FlashStrength", PropertyType::Float, glm::vec4(0.0f)}},
  });
  return shader;
}

std::shared_ptr<const Shader> Unlit() {
  static const auto shader = std::make_shared<const Shader>(ShaderSource{
      .Name = "Unlit",
      .Vertex = StandardVertex,
      .Fragment = UnlitFragment,
      .Properties = {{"_Color", PropertyType::Color, glm::vec4(1.0f)}},
  });
  return shader;
}

std::shared_ptr<const Shader> Sprite() {
  static const auto shader = std::make_shared<const Shader>(ShaderSource{
      .Name = "Sprite",
      .Vertex = StandardVertex,
      .Fragment = SpriteFragment,
      .Properties = {{"_Color", PropertyType::Color, glm::vec4(1.0f)}},
      .Queue = RenderQueues::Transparent,
      .Blend = BlendMode::Alpha,
  });
  return shader;
}

std::shared_ptr<const Shader> Background() {
  static const auto shader = std::make_shared<const Shader>(ShaderSource{
      .Name = "Background",
      .Vertex = BackgroundVertex,
      .Fragment = BackgroundFragment,
      .Properties = {{"_TopColor", PropertyType::Color, glm::vec4(1.0f)},
                     {"_BottomColor", PropertyType::Color, glm::vec4(1.0f)}},
      .Queue = RenderQueues::Background,
  });
  return shader;
}

}  // namespace platform::Shaders
