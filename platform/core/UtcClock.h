#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

/// Wall-clock time in UTC as Unix milliseconds (64-bit), the time base of the
/// online services' records. Unlike FrameClock it is not stepped by frames.
/// Tests replace the source so that stored times are exact; safe to read from
/// any thread.
class UtcClock {
 public:
  /// Gives the current time in Unix milliseconds.
  using Source = std::function<int64_t()>;

  /// Milliseconds since 1970-01-01T00:00:00Z from the current source.
  static int64_t NowMilliseconds();
  /// The operating system's clock, whatever source is set.
  static int64_t SystemNowMilliseconds();
  /// Replaces the source; an empty function goes back to the system clock.
  static void SetSource(Source source);
};

/// A hand-set clock for tests: while alive it is the UtcClock's source, and
/// the time only moves when the test moves it. Restores the previous source
/// when destroyed.
class ManualUtcClock {
 public:
  explicit ManualUtcClock(int64_t startMilliseconds);
  ~ManualUtcClock();
  ManualUtcClock(const ManualUtcClock&) = delete;
  ManualUtcClock& operator=(const ManualUtcClock&) = delete;

  /// Sets the time, in Unix milliseconds.
  void Set(int64_t milliseconds);
  /// Moves the time on (or back, with a negative amount) by milliseconds.
  void Advance(int64_t milliseconds);
  int64_t Now() const;

 private:
  // Shared with the installed source, so a thread still reading through a
  // copy of it never sees freed memory.
  std::shared_ptr<std::atomic<int64_t>> now;
  std::shared_ptr<const UtcClock::Source> previous;
};

}  // namespace platform
