#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/core/Log.h"

// Every test runs headless: no display, no sound card. These are set before
// any test can touch SDL, so a developer's shell profile changes nothing.
int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::Log::SetEchoToStderr(std::getenv("QM_TEST_LOG") != nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
