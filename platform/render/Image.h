#pragma once
// The picture type used to be called Image here, which clashed with the UI's
// Image component (same namespace, two different classes). New code uses
// Bitmap; this name stays only until the sprite art has moved over. A file
// that includes this and the UI's Image.h will not compile: switch it to Bitmap.
#include "platform/render/Bitmap.h"

namespace platform {
using Image = Bitmap;
}  // namespace platform
