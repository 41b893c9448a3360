#pragma once
#include <memory>

#include "platform/core/LifeToken.h"

namespace platform {

/// A non-owning reference to a scene object or a component that knows when its
/// target has been destroyed: Get() then returns null. Use it wherever a
/// component keeps an object it does not own and that may go away first.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }

  void Reset(T* target = nullptr) {
    ptr = target;
    token = target ? target->Life() : nullptr;
  }

  /// The target, or null when unset or destroyed.
  T* Get() const { return (ptr && token && token->Alive && IsAlive(ptr)) ? ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  template <class U>
  static bool IsAlive(U* target) {
    if constexpr (requires { target->IsDestroyed(); })
      return !target->IsDestroyed();
    else
      return true;
  }
  T* ptr = nullptr;
  LifeTokenPtr token;
};

}  // namespace platform
