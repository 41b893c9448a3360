#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace platform {

/// A first-in first-out queue that any thread may push to and the main thread
/// drains. The lock is held only while an item moves in or out, never while an
/// item is used, so work taken from the queue may push more work.
/// Other shared values (flags, counters, ids) use std::atomic directly.
template <class T>
class LockedQueue {
 public:
  LockedQueue() = default;
  LockedQueue(const LockedQueue&) = delete;
  LockedQueue& operator=(const LockedQueue&) = delete;

  void Push(T item) {
    std::lock_guard lock(mutex);
    items.push_back(std::move(item));
  }

  /// Moves the oldest item into `item`; false when the queue is empty.
  bool TryPop(T& item) {
    std::lock_guard lock(mutex);
    if (items.empty()) return false;
    item = std::move(items.front());
    items.pop_front();
    return true;
  }

  /// Takes every item queued so far, oldest first, leaving the queue empty.
  std::deque<T> TakeAll() {
    std::deque<T> taken;
    std::lock_guard lock(mutex);
    taken.swap(items);
    return taken;
  }

  std::size_t Size() const {
    std::lock_guard lock(mutex);
    return items.size();
  }

  bool Empty() const { return Size() == 0; }

  void Clear() {
    std::deque<T> dropped;
    {
      std::lock_guard lock(mutex);
      dropped.swap(items);
    }
    // Items are destroyed outside the lock: their destructors may push.
  }

 private:
  mutable std::mutex mutex;
  std::deque<T> items;
};

}  // namespace platform
