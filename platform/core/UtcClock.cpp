/*
 * Reads UTC time through one process-wide source that can be swapped, where a null pointer means
 * the system clock. The mutex guards only that pointer; readers copy it and call the source
 * afterwards. ManualUtcClock installs a source that reads its atomic counter, and puts the former
 * one back at its end.
 */
#include "platform/core/UtcClock.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Held by shared pointer so a reader on another thread keeps the function it
// copied alive even if a test swaps the source meanwhile.
std::shared_ptr<const UtcClock::Source>& CurrentSource() {
  static std::shared_ptr<const UtcClock::Source> source;
  return source;
}

}  // namespace

int64_t UtcClock::SystemNowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t UtcClock::NowMilliseconds() {
  std::shared_ptr<const Source> source;
  {
    std::lock_guard lock(SourceMutex());
    source = CurrentSource();
  }
  // Called outside the lock, so a slow source blocks nobody and one that uses UtcClock itself does
  // not deadlock.
  return source ? (*source)() : SystemNowMilliseconds();
}

void UtcClock::SetSource(Source source) {
  std::shared_ptr<const Source> next;
  if (source) next = std::make_shared<const Source>(std::move(source));
  std::lock_guard lock(SourceMutex());
  CurrentSource() = std::move(next);
}

ManualUtcClock::ManualUtcClock(int64_t startMilliseconds)
    : now(std::make_shared<std::atomic<int64_t>>(startMilliseconds)) {
  auto next = std::make_shared<const UtcClock::Source>([now = now] { return now->load(); });
  std::lock_guard lock(SourceMutex());
  // Clocks can be nested, but must then be destroyed in reverse order for the right source to come
  // back.
  previous = std::exchange(CurrentSource(), std::move(next));
}

ManualUtcClock::~ManualUtcClock() {
  std::lock_guard lock(SourceMutex());
  CurrentSource() = std::move(previous);
}

void ManualUtcClock::Set(int64_t milliseconds) { now->store(milliseconds); }
void ManualUtcClock::Advance(int64_t milliseconds) { now->fetch_add(milliseconds); }
int64_t ManualUtcClock::Now() const { return now->load(); }

}  // namespace platform
