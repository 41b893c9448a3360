/*
 * Turns a shader's property list and GLSL bodies into a GL program that reads its properties per
 * instance. The constructor packs the properties into vec4 slots without calling GL; Prelude later
 * declares those same slots in GLSL and defines each property name as a macro for its place in
 * them. Use compiles lazily, and again whenever the context generation has changed, so program,
 * generation and failed act as a cache that const methods may rewrite.
 */
#include "platform/render/Shader.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"

namespace platform {
namespace {

constexpr const char* Version = "#version 330 core\n";

const char* const Uniforms =
    "uniform mat4 u_View;\n"
    "uniform mat4 u_Projection;\n"
    "uniform vec3 u_CameraPosition;\n"
    "uniform vec3 u_LightDirection;\n"
    "uniform vec3 u_LightColour;\n"
    "uniform vec3 u_Ambient;\n"
    "uniform vec2 u_ScreenSize;\n"
    "uniform sampler2D u_MainTex;\n";


}  // namespace

Shader::Shader(ShaderSource s) : source(std::move(s)) {
  int floatSlot = -1;
  int floatsInSlot = 4;
  for (ShaderProperty& p : source.Properties) {
    p.Id = PropertyToID(p.Name);
    PropertySlot slot;
    if (p.Type == PropertyType::Color) {
      slot.Slot = slotCount++;
    } else {
      // Floats fill the open float slot even when colours come between: Float, Color, Float gives
      // slot 0 component 0, slot 1, then slot 0 component 1. Starting the count at 4 makes the
      // first float open a slot.
      if (floatsInSlot == 4) {
        floatSlot = slotCount++;
        floatsInSlot = 0;
      }
      slot.Slot = floatSlot;
      slot.Component = floatsInSlot++;
    }
    assert(slotCount <= MaxSlots && "a shader takes at most four vec4 slots of instance properties");
    // Ids index this table directly, so it grows to the largest one; the gaps keep Slot −1, which
    // SlotOf also returns for ids outside the table.
    if (static_cast<int>(slotById.size()) <= p.Id) slotById.resize(static_cast<size_t>(p.Id) + 1);
    slotById[static_cast<size_t>(p.Id)] = slot;
  }
  defaults.assign(static_cast<size_t>(slotCount), glm::vec4(0.0f));
  for (const ShaderProperty& p : source.Properties) {
    const PropertySlot slot = SlotOf(p.Id);
    if (p.Type == PropertyType::Color)
      defaults[static_cast<size_t>(slot.Slot)] = p.Default;
    else
      defaults[static_cast<size_t>(slot.Slot)][slot.Component] = p.Default.x;
  }
}

Shader::~Shader() {
  // After a context change this number could name another program, so it is deleted only in the
  // generation that made it.
  if (program && generation == gl::ContextGeneration() && gl::HasContext()) glDeleteProgram(program);
}

const ShaderProperty* Shader::FindProperty(int id) const {
  for (const ShaderProperty& p : source.Properties)
    if (p.Id == id) return &p;
  return nullptr;
}

PropertySlot Shader::SlotOf(int id) const {
  if (id < 0 || id >= static_cast<int>(slotById.size())) return {};
  return slotById[static_cast<size_t>(id)];
}

std::string Shader::Prelude(bool vertex) const {
  std::string text = Version;
  text += "precision highp float;\n";
  text += Uniforms;
  if (vertex) {
    text +=
        "layout(location = 0) in vec3 a_Position;\n"
        "layout(location = 1) in vec3 a_Normal;\n"
        "layout(location = 2) in vec2 a_Uv;\n"
        "layout(location = 3) in vec4 a_Colour;\n"
        "layout(location = 4) in mat4 i_Model;\n";
    for (int i = 0; i < slotCount; ++i) {
      // i_Model is a mat4 and takes locations 4 to 7, so the slots start at 8 and four of them end
      // at 11.
      text += "layout(location = " + std::to_string(8 + i) + ") in vec4 i_Slot" + std::to_string(i) + ";\n";
      text += "flat out vec4 v_Slot" + std::to_string(i) + ";\n";
    }
    text += "void qm_PassInstance() {\n";
    for (int i = 0; i < slotCount; ++i) text += "  v_Slot" + std::to_string(i) + " = i_Slot" + std::to_string(i) + ";\n";
    text += "}\n";
  } else {
    for (int i = 0; i < slotCount; ++i) text += "flat in vec4 v_Slot" + std::to_string(i) + ";\n";
    text += "layout(location = 0) out vec4 o_Colour;\n";
  }
  static const char* const Components[] = {".x", ".y", ".z", ".w"};
  const std::string prefix = vertex ? "i_Slot" : "v_Slot";
  for (const ShaderProperty& p : source.Properties) {
    const PropertySlot slot = SlotOf(p.Id);
    // A float in slot 0, component 1 becomes i_Slot0.y in the vertex stage and v_Slot0.y in the
    // fragment stage.
    text += "#define " + p.Name + " " + prefix + std::to_string(slot.Slot) +
            (p.Type == PropertyType::Float ? Components[slot.Component] : "") + "\n";
  }
  text += "#line 1\n";
  return text;
}

std::string Shader::VertexText() const { return Prelude(true) + source.Vertex; }
std::string Shader::FragmentText() const { return Prelude(false) + source.Fragment; }

void Shader::Compile() const {
  program = 0;
  // Recorded before the build, so that after a failure Use does not try again until the context
  // generation changes.
  generation = gl::ContextGeneration();
  failed = false;
  const GLuint id = gl::BuildProgram(VertexText(), FragmentText(), source.Name);
  if (!id) {
    failed = true;
    return;
  }
  program = id;
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_MainTex"), 0);
}

bool Shader::Use() const {
  if (!gl::HasContext()) return false;
  if (generation != gl::ContextGeneration()) Compile();
  if (failed || !program) return false;
  glUseProgram(program);
  return true;
}

int Shader::UniformLocation(const char* name) const { return program ? glGetUniformLocation(program, name) : -1; }

}  // namespace platform
