/*
 * Holds the screen size and safe area as process-wide values.
 */
#include "platform/core/Screen.h"

namespace platform {
namespace {
int width = 540;
int height = 960;
glm::vec4 safeArea{0.0f};
}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }
float Screen::Aspect() { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }

void Screen::SetSize(int w, int h) {
  // Sizes below 1 become 1, so 0 by 0 is stored as 1 by 1 with aspect 1.
  width = w > 0 ? w : 1;
  height = h > 0 ? h : 1;
}

glm::vec4 Screen::SafeArea() {
  if (safeArea.z <= 0.0f || safeArea.w <= 0.0f)
    return {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  return safeArea;
}

void Screen::SetSafeArea(glm::vec4 area) { safeArea = area; }

}  // namespace platform
