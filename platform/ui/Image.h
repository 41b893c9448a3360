#pragma once
#include <memory>

#include "platform/ui/Graphic.h"

namespace platform {

/// A rectangle filled with a colour, or with a sprite tinted by the colour.
class Image : public ComponentOf<Image, Graphic> {
 public:
  const std::shared_ptr<UiSprite>& GetSprite() const { return sprite; }
  void SetSprite(std::shared_ptr<UiSprite> value);
  /// Fits the sprite inside the rectangle at its own aspect ratio, centred.
  bool PreserveAspect() const { return preserveAspect; }
  void SetPreserveAspect(bool value);

  const UiTexture* MainTexture() const override { return sprite ? sprite->Texture.get() : nullptr; }

 protected:
  void OnPopulateMesh(UiMesh& mesh, glm::vec4 rect) override;

 private:
  std::shared_ptr<UiSprite> sprite;
  bool preserveAspect = false;
};

}  // namespace platform
