#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

/// A signal that stays set until reset: every waiter returns while it is set.
/// A thread that must not wait for ever (a Java thread parked on work it
/// queued for the main thread) waits with a time-out and checks the result.
class ManualResetEvent {
 public:
  explicit ManualResetEvent(bool initiallySet = false) : set(initiallySet) {}
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  /// Sets the event and wakes every waiter.
  void Set();
  /// Clears the event; later waits block until the next Set.
  void Reset();
  bool IsSet() const;
  /// Blocks until the event is set.
  void Wait();
  /// Blocks until the event is set or the time-out (milliseconds, measured on
  /// the steady clock) has passed; true when it was set. A time-out of zero or
  /// less only tests the event.
  bool WaitFor(int timeoutMilliseconds);
  bool WaitFor(std::chrono::steady_clock::duration timeout);

 private:
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool set;
};

}  // namespace platform
