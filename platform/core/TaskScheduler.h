#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/Task.h"

namespace platform {

struct FrameClock;

/// Runs every started task. Tasks resume in the order they were started; a
/// task started during the task phase has already run its first step and is
/// next looked at on the following frame.
class TaskScheduler {
 public:
  explicit TaskScheduler(const FrameClock& clock);
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  /// Starts the task for the owner and runs its first step at once. Returns
  /// an invalid handle when the task ended within that step.
  TaskHandle Start(Task task, Component* owner);
  /// Stops one task. A task that stops itself (or whose owner is deactivated
  /// from inside its own step) finishes that step and is then discarded.
  void Stop(TaskHandle handle);
  bool IsRunning(TaskHandle handle) const;
  /// Resumes every task whose wait is over.
  void ResumeDue();
  /// Number of tasks currently alive.
  int Count() const { return liveCount; }

  TaskState* StateOf(TaskHandle handle);

  /// The scheduler of the current engine.
  static TaskScheduler& Current();

 private:
  bool IsDue(const TaskState& s) const;
  void RunStep(uint32_t slot);
  void Finish(uint32_t slot);
  void Compact();

  const FrameClock& clock;
  std::deque<TaskState> slots;  // stable addresses: awaiters keep pointers
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> order;  // slot per started task, start order; UINT32_MAX = ended
  int tombstones = 0;
  int liveCount = 0;
};

}  // namespace platform
