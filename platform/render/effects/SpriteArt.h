#pragma once
#include <memory>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/effects/Sprite.h"

namespace platform {

/// The game's flat pictures, painted by code (no image files): the particle
/// dot, the frozen overlay, the flame frames of a decaying block and the
/// level map's ground artwork. Pure functions of their arguments.
namespace SpriteArt {

/// A round dot, opaque white in the middle fading to clear at the rim; one
/// world unit across. Shared by every particle effect without a picture.
const std::shared_ptr<const Sprite>& SoftDot();
std::shared_ptr<const Sprite> MakeSoftDot();

/// A pale blue sheet of ice with frost streaks, one block (0.9 units) across,
/// to lie over a frozen block.
Bitmap FrozenOverlayImage(int size = 128);
std::shared_ptr<const Sprite> FrozenOverlay();

/// Frames of a flickering flame for a decaying block, 0.8 units wide, the
/// pivot at the bottom centre so the flame stands on its block.
Bitmap FlameImage(int frame, int frameCount, int width = 64, int height = 96);
std::vector<std::shared_ptr<const Sprite>> FlameFrames(int frameCount = 6);

/// The map's ground picture for one piece: soft meadow colour with a sandy
/// path band down the middle; `length` world units along its height, `width`
/// across. Variants shift the tufts so neighbouring pieces differ.
Bitmap MapArtworkImage(int variant, int width = 128, int height = 192);
std::shared_ptr<const Sprite> MapArtwork(int variant, float width = 8.0f, float length = 12.0f);

}  // namespace SpriteArt

}  // namespace platform
