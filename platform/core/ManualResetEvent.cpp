/*
 * Keeps one flag under a mutex and pairs it with a condition variable, so a waiter sleeps until
 * another thread calls Set; the flag stays set after a wait, and only Reset clears it.
 */
#include "platform/core/ManualResetEvent.h"

namespace platform {

void ManualResetEvent::Set() {
  {
    std::lock_guard lock(mutex);
    set = true;
  }
  // Notified after the lock is released, so woken threads need not block on it at once.
  changed.notify_all();
}

void ManualResetEvent::Reset() {
  std::lock_guard lock(mutex);
  set = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(mutex);
  return set;
}

void ManualResetEvent::Wait() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [this] { return set; });
}

bool ManualResetEvent::WaitFor(int timeoutMilliseconds) {
  return WaitFor(std::chrono::milliseconds(timeoutMilliseconds > 0 ? timeoutMilliseconds : 0));
}

bool ManualResetEvent::WaitFor(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex);
  if (timeout <= std::chrono::steady_clock::duration::zero()) return set;
  // A deadline rather than wait_for in a loop: spurious wake-ups must not
  // stretch the total wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  return changed.wait_until(lock, deadline, [this] { return set; });
}

}  // namespace platform
