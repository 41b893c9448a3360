#pragma once
#include <memory>

namespace platform {

/// Shared flag that outlives a scene object and tells references whether the
/// object is still alive. Only the engine clears it.
struct LifeToken {
  bool Alive = true;
};
using LifeTokenPtr = std::shared_ptr<LifeToken>;

}  // namespace platform
