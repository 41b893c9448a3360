/*
 * Defines how each board template is put together, from cells and blocks to overlays and pieces.
 * Registration hands the library one builder per name; a builder adds the controller to the given
 * root, creates child objects for the visible parts and stores pointers to them in the controller.
 * All builders draw on one shared set of meshes, materials and sprites. The overlay builders serve
 * twice, as templates of their own and as parts of a block, while the piece builder looks up the
 * block templates by name.
 */
#include "content/board/BoardTemplates.h"
#include "content/board/DecayLabel.h"

#include <memory>
#include <string>

#include "board/BlockController.h"
#include "board/CellController.h"
#include "board/DecayStateController.h"
#include "board/FrozenStateController.h"
#include "board/LockedStateController.h"
#include "board/PieceController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TemplateLibrary.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/effects/Sprite.h"
#include "platform/render/effects/SpriteArt.h"
#include "platform/render/meshes/BoardMeshes.h"
#include "platform/render/meshes/PropMeshes.h"

namespace quillmoor {
namespace {

namespace meshes = platform::meshes;

// Shared by every template, so all cells (and all blocks) draw in one batch.
struct BoardArt {
  // Changing one of these materials changes every object that uses it, so per-object colours have
  // to go through property blocks instead.
  std::shared_ptr<platform::Material> cellMaterial;
  std::shared_ptr<platform::Material> rimMaterial;
  std::shared_ptr<platform::Material> blockMaterial;
  std::shared_ptr<platform::Mesh> cell;
  // Indexed by the numeric value of CellSide; corners and blocks follow CellCorner and BlockShape
  // in the same way.
  std::shared_ptr<platform::Mesh> borders[4];
  std::shared_ptr<platform::Mesh> corners[4];
  std::shared_ptr<platform::Mesh> blocks[4];
  std::shared_ptr<platform::Mesh> balloon;
  std::shared_ptr<const platform::Sprite> frozen;
  std::vector<std::shared_ptr<const platform::Sprite>> flames;
};

// The set is made on the first call and then kept until the program ends, so every builder
// receives the same pointers.
const BoardArt& Art() {
  static const BoardArt art = [] {
    BoardArt a;
    auto lit = [](glm::vec4 colour, float metallic) {
      auto m = std::make_shared<platform::Material>(platform::Shaders::Lit());
      m->SetColor("_Color", colour);
      m->SetFloat("_Metallic", metallic);
      return m;
    };
    // A cool, light tray: pale warm pieces still stand out on it. The deeper
    // rim keeps the board's outline readable against any background.
    a.cellMaterial = lit({0.82f, 0.86f, 0.92f, 1.0f}, 0.0f);
    a.rimMaterial = lit({0.55f, 0.47f, 0.62f, 1.0f}, 0.2f);
    // Blocks take their colour from the property block; white is a neutral base.
    a.blockMaterial = lit({1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);
    a.cell = std::make_shared<platform::Mesh>(meshes::Cell());
    for (int i = 0; i < 4; ++i) {
      // The loop index is cast straight to the mesh enums, so each array position is that enum's
      // value. The name and field order in BuildCell and the shape index in BuildBlock rely on
      // this.
      a.borders[i] = std::make_shared<platform::Mesh>(meshes::CellBorder(static_cast<meshes::CellSide>(i)));
      a.corners[i] = std::make_shared<platform::Mesh>(meshes::CellCornerPiece(static_cast<meshes::CellCorner>(i)));
      a.blocks[i] = std::make_shared<platform::Mesh>(meshes::Block(static_cast<meshes::BlockShape>(i)));
    }
    a.balloon = std::make_shared<platform::Mesh>(meshes::Balloon());
    a.frozen = platform::SpriteArt::FrozenOverlay();
    a.flames = platform::SpriteArt::FlameFrames();
    return a;
  }();
  return art;
}

// Creates the child in the parent's own scene, so a builder needs nothing but its root.
platform::SceneObject& Child(platform::SceneObject& parent, const std::string& name) {
  return parent.GetScene().CreateObject(name, &parent.Transform());
}

void BuildCell(platform::SceneObject& root) {
  const BoardArt& art = Art();
  auto& cell = root.AddComponent<CellController>();
  platform::SceneObject& body = Child(root, "Body");
  body.AddComponent<platform::MeshRenderer>(art.cell, art.cellMaterial);
  // The rims and corners hang beside the body under the root, not below it, so moving or hiding
  // cellRoot leaves them as they are.
  cell.cellRoot = &body;
  const char* sideNames[] = {"TopBorder", "RightBorder", "BottomBorder", "LeftBorder"};
  platform::SceneObject* sides[4];
  // One index picks the name, the mesh and, further down, the controller field: position 0 is the
  // top side, 1 the right, 2 the bottom and 3 the left. Reordering one of them alone would put a
  // rim on the wrong side.
  for (int i = 0; i < 4; ++i) {
    sides[i] = &Child(root, sideNames[i]);
    sides[i]->AddComponent<platform::MeshRenderer>(art.borders[i], art.rimMaterial);
  }
  cell.topBorder = sides[0];
  cell.rightBorder = sides[1];
  cell.bottomBorder = sides[2];
  cell.leftBorder = sides[3];
  const char* cornerNames[] = {"TopLeftCorner", "TopRightCorner", "BottomLeftCorner", "BottomRightCorner"};
  platform::SceneObject* corners[4];
  // The corners run row by row, top left, top right, bottom left, bottom right, and not clockwise
  // as the sides do.
  for (int i = 0; i < 4; ++i) {
    corners[i] = &Child(root, cornerNames[i]);
    corners[i]->AddComponent<platform::MeshRenderer>(art.corners[i], art.rimMaterial);
  }
  cell.topLeftCorner = corners[0];
  cell.topRightCorner = corners[1];
  cell.bottomLeftCorner = corners[2];
  cell.bottomRightCorner = corners[3];
}

// The ice lies flat just above the balloons, so it covers the whole block.
constexpr float OverlayHeight = 0.36f;

// The controller goes on the root it is given, which is the template's root for the standalone
// overlay and the "Frozen" child inside a block.
void BuildFrozenOverlay(platform::SceneObject& root) {
  auto& frozen = root.AddComponent<FrozenStateController>();
  platform::SceneObject& sheet = Child(root, "Ice");
  sheet.Transform().SetLocalPosition({0.0f, OverlayHeight, 0.0f});
  // Sprites face −z; laid flat they face up towards the camera.
  sheet.Transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto& sprite = sheet.AddComponent<platform::SpriteRenderer>(Art().frozen);
  sprite.Color = {1.0f, 1.0f, 1.0f, 0.92f};
  frozen.frozenSprite = &sprite;
}

// This overlay exists only as a template of its own; BuildBlock adds the frozen and decay overlays
// but not this one.
void BuildLockedOverlay(platform::SceneObject& root) {
  auto& locked = root.AddComponent<LockedStateController>();
  platform::SceneObject& sheet = Child(root, "Lock");
  sheet.Transform().SetLocalPosition({0.0f, OverlayHeight, 0.0f});
  sheet.Transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  // No padlock art yet: a greyed ice sheet marks the block.
  auto& sprite = sheet.AddComponent<platform::SpriteRenderer>(Art().frozen);
  sprite.Color = {0.6f, 0.6f, 0.65f, 0.9f};
  locked.lockedSprite = &sprite;
}

void BuildDecayOverlay(platform::SceneObject& root) {
  const BoardArt& art = Art();
  auto& decay = root.AddComponent<DecayStateController>();
  platform::SceneObject& model = Child(root, "Flames");
  // The flame sits one level below this object, so the whole model can be switched or moved
  // without disturbing the flame's own height and lean.
  decay.stateModel = &model;
  // The flame stands upright on the block, leaning back towards the camera
  // that looks down at the board.
  platform::SceneObject& flame = Child(model, "Flame");
  flame.Transform().SetLocalPosition({0.0f, 0.02f, 0.0f});
  flame.Transform().SetLocalEulerAngles({50.0f, 0.0f, 0.0f});
  // With no flame frames the renderer starts without a sprite, which avoids reading the first
  // element of an empty list.
  auto& renderer = flame.AddComponent<platform::SpriteRenderer>(art.flames.empty() ? nullptr : art.flames[0]);
  renderer.Color = {1.0f, 1.0f, 1.0f, 0.95f};
  decay.flamesRenderer = &renderer;
  decay.flamesSprites = art.flames;
  // The label is attached to the overlay's root and not to the "Flames" object, so hiding
  // stateModel alone does not hide the countdown.
  AddDecayCountdownLabel(root, decay);
}

// The shape selects only the body mesh; slots and overlays are the same for all four blocks.
void BuildBlock(platform::SceneObject& root, meshes::BlockShape shape) {
  const BoardArt& art = Art();
  auto& block = root.AddComponent<BlockController>();
  platform::SceneObject& body = Child(root, "Body");
  block.meshRenderer = &body.AddComponent<platform::MeshRenderer>(art.blocks[static_cast<int>(shape)], art.blockMaterial);
  const auto slots = meshes::BlockSlotPositions();
  for (size_t i = 0; i < slots.size(); ++i) {
    platform::SceneObject& slot = Child(root, "Slot" + std::to_string(i));
    slot.Transform().SetLocalPosition(slots[i]);
    // The balloons use the same material as the body, so they too start white and can be tinted
    // separately through property blocks. The list keeps the order of BlockSlotPositions, so
    // renderer i belongs to slot i.
    block.balloonSlotRenderers.push_back(&slot.AddComponent<platform::MeshRenderer>(art.balloon, art.blockMaterial));
  }
  platform::SceneObject& frozen = Child(root, "Frozen");
  BuildFrozenOverlay(frozen);
  // Each overlay is fully built before it is switched off, so a new block shows neither while its
  // state pointers are already set.
  frozen.SetActive(false);
  block.frozenState = frozen.GetComponent<FrozenStateController>();
  platform::SceneObject& decay = Child(root, "Decay");
  BuildDecayOverlay(decay);
  decay.SetActive(false);
  block.decayState = decay.GetComponent<DecayStateController>();
}

}  // namespace

void RegisterBoardTemplates(platform::TemplateLibrary& templates) {
  using namespace BoardTemplateNames;
  templates.Register(std::string(Cell), BuildCell);
  templates.Register(std::string(FrozenOverlay), BuildFrozenOverlay);
  templates.Register(std::string(DecayOverlay), BuildDecayOverlay);
  templates.Register(std::string(LockedOverlay), BuildLockedOverlay);
  templates.Register(std::string(SingleBlock), [](platform::SceneObject& r) { BuildBlock(r, meshes::BlockShape::Single); });
  templates.Register(std::string(CapBlock), [](platform::SceneObject& r) { BuildBlock(r, meshes::BlockShape::Cap); });
  templates.Register(std::string(CornerBlock), [](platform::SceneObject& r) { BuildBlock(r, meshes::BlockShape::Corner); });
  templates.Register(std::string(CrossBlock), [](platform::SceneObject& r) { BuildBlock(r, meshes::BlockShape::Cross); });
  // The lambda keeps a reference to the library, which must therefore stay at the same address for
  // as long as it holds this builder.
  templates.Register(std::string(Piece), [&templates](platform::SceneObject& root) {
    auto& piece = root.AddComponent<PieceController>();
    auto blockOf = [&templates](std::string_view name) -> BlockController* {
      platform::SceneObject* t = templates.Get(std::string(name));
      // An unknown name, or a template without a BlockController, leaves the piece's pointer null.
      return t ? t->GetComponent<BlockController>() : nullptr;
    };
    piece.singleBlockTemplate = blockOf(SingleBlock);
    piece.capBlockTemplate = blockOf(CapBlock);
    piece.cornerBlockTemplate = blockOf(CornerBlock);
    // These point at the shared templates themselves, not at blocks owned by the piece, which
    // creates its own blocks from them.
    piece.crossBlockTemplate = blockOf(CrossBlock);
  });
}

}  // namespace quillmoor
