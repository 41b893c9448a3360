/*
 * Tracks whether a GL context exists and counts its creations and destructions.
 */
#include "platform/render/Gl.h"

namespace platform::gl {
namespace {
// The first context gets generation 1; destroying it moves on to 2.
uint64_t generation = 0;
bool alive = false;
}  // namespace

uint64_t ContextGeneration() { return generation; }
bool HasContext() { return alive; }
void ContextCreated() {
  ++generation;
  alive = true;
}
void ContextDestroyed() {
  ++generation;
  alive = false;
}

}  // namespace platform::gl
