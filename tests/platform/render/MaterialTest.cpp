/*
 * Checks that a renderer keeps its own copy of the property block it is given, that a material
 * falls back to its shader's defaults, and that a shader packs its properties into four-component
 * slots. The block tests share a fixture that builds a renderer on a scene object, then pass one
 * scratch block through SetPropertyBlock and GetPropertyBlock, reusing it so that any shared
 * storage would show as a wrong colour. The tests of ids, defaults and slots need no scene and run
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "tests/support/EngineFixture.h"

namespace {

using platform::MaterialPropertyBlock;

class PropertyBlockTest : public testsupport::EngineTest {
 protected:
  // Mesh and material are made anew on each call, so two renderers from here share neither;
  // sharing is something a clone has to bring about.
  platform::MeshRenderer& MakeRenderer(const std::string& name) {
    return Create(name).AddComponent<platform::MeshRenderer>(
        std::make_shared<platform::Mesh>(), std::make_shared<platform::Material>(platform::Shaders::Lit()));
  }
};

TEST_F(PropertyBlockTest, RendererKeepsItsOwnCopyOfTheScratchBlock) {
  platform::MeshRenderer& red = MakeRenderer("Red");
  platform::MeshRenderer& blue = MakeRenderer("Blue");
  MaterialPropertyBlock scratch;
  scratch.SetColor("_Color", {1, 0, 0, 1});
  red.SetPropertyBlock(scratch);
  // If red had kept a reference to the scratch block, this clear and the blue written next would
  // show up when red is read back.
  scratch.Clear();
  scratch.SetColor("_Color", {0, 0, 1, 1});
  blue.SetPropertyBlock(scratch);

  MaterialPropertyBlock read;
  red.GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_Color"), glm::vec4(1, 0, 0, 1)) << "reusing the scratch block must not recolour red";
  blue.GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_Color"), glm::vec4(0, 0, 1, 1));
}

TEST_F(PropertyBlockTest, ReadingBackReplacesTheScratchContents) {
  platform::MeshRenderer& balloon = MakeRenderer("Balloon");
  MaterialPropertyBlock scratch;
  scratch.SetColor("_Color", {0.2f, 0.4f, 0.6f, 1});
  balloon.SetPropertyBlock(scratch);

  // Left-overs from another renderer must not leak into this one's values.
  scratch.Clear();
  scratch.SetFloat("_Metallic", 0.5f);
  // Reading back must overwrite the whole block. A merge would keep _Metallic at 0.5, and the next
  // SetPropertyBlock would hand it to this renderer.
  balloon.GetPropertyBlock(scratch);
  EXPECT_FALSE(scratch.Has("_Metallic"));
  // The shine: read, change one value, apply back; the colour survives.
  scratch.SetFloat("_ShineStrength", 1.0f);
  balloon.SetPropertyBlock(scratch);
  MaterialPropertyBlock check;
  balloon.GetPropertyBlock(check);
  EXPECT_EQ(check.GetColor("_Color"), glm::vec4(0.2f, 0.4f, 0.6f, 1));
  EXPECT_FLOAT_EQ(check.GetFloat("_ShineStrength"), 1.0f);
}

TEST_F(PropertyBlockTest, ClonedRendererCopiesTheBlockAndSharesMeshAndMaterial) {
  platform::MeshRenderer& original = MakeRenderer("Block");
  MaterialPropertyBlock scratch;
  scratch.SetColor("_Color", {0, 1, 0, 1});
  original.SetPropertyBlock(scratch);
  // Instantiate copies a whole scene object, so the renderer has to be looked up on the copy.
  auto& clone = *engine.Instantiate(original.Owner()).GetComponent<platform::MeshRenderer>();
  EXPECT_EQ(clone.GetMesh(), original.GetMesh());
  EXPECT_EQ(clone.GetMaterial(), original.GetMaterial());
  // The scratch block still holds green here; turning it yellow and applying it to the clone must
  // leave the original green.
  scratch.SetColor("_Color", {1, 1, 0, 1});
  clone.SetPropertyBlock(scratch);
  original.GetPropertyBlock(scratch);
  EXPECT_EQ(scratch.GetColor("_Color"), glm::vec4(0, 1, 0, 1));
}

TEST(PropertyValuesTest, SettingAgainReplacesAndIdsMatchNames) {
  MaterialPropertyBlock block;
  const int id = platform::PropertyToID("_FlashStrength");
  EXPECT_EQ(platform::PropertyToID("_FlashStrength"), id);
  EXPECT_NE(platform::PropertyToID("_ShineProgress"), id);
  EXPECT_EQ(platform::PropertyName(id), "_FlashStrength");
  block.SetFloat(id, 1.0f);
  // A name and its id reach the same entry, so this write replaces 1.0 with 3.0 and the entry
  // count stays at 1.
  block.SetFloat("_FlashStrength", 3.0f);
  EXPECT_EQ(block.Entries().size(), 1u);
  EXPECT_FLOAT_EQ(block.GetFloat(id), 3.0f);
  // The second argument is what an unset property returns.
  EXPECT_FLOAT_EQ(block.GetFloat("_Missing", -1.0f), -1.0f);
  EXPECT_FALSE(block.IsEmpty());
  block.Clear();
  EXPECT_TRUE(block.IsEmpty());
}

TEST(MaterialTest, ValuesFallBackToTheShaderDefaults) {
  platform::Material background(platform::Shaders::Background());
  EXPECT_EQ(background.Queue(), platform::RenderQueues::Background);
  EXPECT_FALSE(background.DepthWrite());
  // Nothing has been set on the material yet, so this white comes from the shader; once SetColor
  // has run, the material's own value wins.
  EXPECT_EQ(background.GetColor("_TopColor"), glm::vec4(1.0f));
  background.SetColor("_TopColor", {0.1f, 0.2f, 0.3f, 1});
  EXPECT_EQ(background.GetColor("_TopColor"), glm::vec4(0.1f, 0.2f, 0.3f, 1));

  platform::Material lit(platform::Shaders::Lit());
  EXPECT_FLOAT_EQ(lit.GetFloat("_ShineProgress"), -0.5f) << "the glint rests off the surface";
  EXPECT_EQ(lit.Queue(), platform::RenderQueues::Geometry);
  EXPECT_TRUE(lit.DepthWrite());
}

TEST(ShaderTest, ColoursTakeWholeSlotsAndFloatsShareThem) {
  const platform::Shader& lit = *platform::Shaders::Lit();
  // _Color, then four floats packed into one slot.
  EXPECT_EQ(lit.SlotCount(), 2);
  const platform::PropertySlot colour = lit.SlotOf(platform::PropertyToID("_Color"));
  EXPECT_EQ(colour.Slot, 0);
  // Component counts 0 to 3 for x, y, z and w. The four floats fill slot 1 exactly, which with
  // _Color in slot 0 gives the two slots above.
  struct Case {
    const char* Name;
    int Component;
  };
  for (const Case& c : {Case{"_Metallic", 0}, Case{"_ShineStrength", 1}, Case{"_ShineProgress", 2},
                        Case{"_FlashStrength", 3}}) {
    const platform::PropertySlot slot = lit.SlotOf(platform::PropertyToID(c.Name));
    EXPECT_EQ(slot.Slot, 1) << c.Name;
    EXPECT_EQ(slot.Component, c.Component) << c.Name;
  }
  // A property that the shader does not have is reported as slot -1, so callers must check before
  // using it as an index.
  EXPECT_EQ(lit.SlotOf(platform::PropertyToID("_TopColor")).Slot, -1);
  // Component 2 of slot 1 is _ShineProgress, so this is the same default a Lit material returns by
  // name.
  EXPECT_FLOAT_EQ(lit.DefaultSlots()[1].z, -0.5f);
}

}  // namespace
