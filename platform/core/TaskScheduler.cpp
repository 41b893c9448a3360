/*
 * Runs coroutine tasks in numbered slots that are reused once a task has ended. Start takes over
 * the coroutine and runs its first step; the Suspend helpers write into the task's state what it
 * waits for, and ResumeDue resumes it once IsDue agrees. Finish frees the slot but leaves a mark
 * in the order list, which Compact removes later. A handle pairs a slot with a generation, so it
 * stops matching when the slot goes to another task.
 */
#include "platform/core/TaskScheduler.h"

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace platform {

namespace detail {

void SuspendForFrame(TaskState* s) {
  if (!s) return;
  s->Kind = WaitKind::Frame;
  s->Frame = Time::FrameCount() + 1;
}

void SuspendForGameTime(TaskState* s, double seconds) {
  if (!s) return;
  s->Kind = WaitKind::GameTime;
  // The deadline lies on the scaled clock, so at time scale 0 the wait stands still.
  s->Deadline = Time::SinceStart() + seconds;
  // A wait never ends within the frame that began it.
  s->Frame = Time::FrameCount() + 1;
}

void SuspendForRealTime(TaskState* s, double seconds) {
  if (!s) return;
  s->Kind = WaitKind::RealTime;
  s->Deadline = Time::UnscaledSinceStart() + seconds;
  s->Frame = Time::FrameCount() + 1;
}

// Sets no earliest frame: if the awaited task ends before the waiter's turn in a ResumeDue pass,
// the waiter goes on in that same pass.
void SuspendForTask(TaskState* s, TaskHandle other) {
  if (!s) return;
  s->Kind = WaitKind::TaskEnded;
  s->Awaited = other;
}

bool IsTaskRunning(TaskHandle handle) {
  return Engine::HasCurrent() && Engine::Current().Tasks().IsRunning(handle);
}

}  // namespace detail

TaskScheduler::TaskScheduler(const FrameClock& c) : clock(c) {}

// A coroutine handle does not free its frame by itself, so tasks still alive are destroyed here.
TaskScheduler::~TaskScheduler() {
  for (auto& s : slots) {
    if (s.InUse && s.Root) s.Root.destroy();
    s.InUse = false;
  }
}

TaskScheduler& TaskScheduler::Current() { return Engine::Current().Tasks(); }

TaskHandle TaskScheduler::Start(Task task, Component* owner) {
  if (!task.IsValid()) return {};
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  TaskState& s = slots[slot];
  // Read before the reset below wipes it. A slot last used with generation 2 now gets 3, so old
  // handles to it fail IsRunning.
  const uint32_t generation = s.Generation + 1;
  s = TaskState{};
  s.Generation = generation;
  s.InUse = true;
  s.Owner = owner;
  s.Root = task.Release();
  s.Current = s.Root;
  s.Root.promise().State = &s;
  s.OrderIndex = static_cast<uint32_t>(order.size());
  order.push_back(slot);
  ++liveCount;
  const TaskHandle handle{slot, generation};
  RunStep(slot);
  // The first step may have ended the task and even reused its slot, so the generation is checked
  // again.
  return IsRunning(handle) ? handle : TaskHandle{};
}

bool TaskScheduler::IsRunning(TaskHandle h) const {
  if (!h.IsValid() || h.Slot >= slots.size()) return false;
  const TaskState& s = slots[h.Slot];
  // A task asked to stop already counts as ended, so its waiters go on and a second Stop does
  // nothing.
  return s.InUse && s.Generation == h.Generation && !s.StopRequested;
}

TaskState* TaskScheduler::StateOf(TaskHandle h) {
  return IsRunning(h) ? &slots[h.Slot] : nullptr;
}

void TaskScheduler::Stop(TaskHandle h) {
  if (!IsRunning(h)) return;
  TaskState& s = slots[h.Slot];
  // Destroying a coroutine that is not suspended is undefined behaviour, so a running task is only
  // marked and RunStep finishes it.
  if (s.Running) {
    s.StopRequested = true;  // discarded once its current step returns
    return;
  }
  Finish(h.Slot);
}

bool TaskScheduler::IsDue(const TaskState& s) const {
  switch (s.Kind) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return clock.FrameCount >= s.Frame;
    // Both tests must hold: a wait of 0 seconds begun in frame 7 is due in frame 8.
    case WaitKind::GameTime: return clock.FrameCount >= s.Frame && clock.SinceStart + Time::Epsilon >= s.Deadline;
    case WaitKind::RealTime:
      return clock.FrameCount >= s.Frame && clock.UnscaledSinceStart + Time::Epsilon >= s.Deadline;
    case WaitKind::Condition: return s.Predicate(s.PredicateContext);
    case WaitKind::TaskEnded: return !IsRunning(s.Awaited);
  }
  return true;
}

void TaskScheduler::RunStep(uint32_t slot) {
  TaskState* s = &slots[slot];
  s->Running = true;
  s->Current.resume();
  s = &slots[slot];
  s->Running = false;
  if (s->Root.done()) {
    // The error lives in the coroutine frame, so it is read before Finish destroys that. It is
    // logged and not passed on, so the remaining tasks still get their turn.
    if (auto error = s->Root.promise().Error) {
      std::string owner = s->Owner ? s->Owner->Owner().Name() : std::string("(no owner)");
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Error("Task of '" + owner + "' ended by an exception: " + e.what());
      } catch (...) {
        Log::Error("Task of '" + owner + "' ended by an unknown exception");
      }
    }
    Finish(slot);
  } else if (s->StopRequested) {
    Finish(slot);
  }
}

void TaskScheduler::Finish(uint32_t slot) {
  TaskState& s = slots[slot];
  if (!s.InUse) return;
  auto root = s.Root;
  Component* owner = s.Owner;
  const TaskHandle handle{slot, s.Generation};
  s.InUse = false;
  s.Root = {};
  s.Current = {};
  --liveCount;
  // Marked rather than erased, because ResumeDue may be walking this list by index.
  order[s.OrderIndex] = UINT32_MAX;
  ++tombstones;
  freeSlots.push_back(slot);
  if (owner) owner->ForgetTask(handle);
  // Destroying the frame runs the task's destructors, which may start or stop
  // other tasks; the slot is already free by then.
  if (root) root.destroy();
}

void TaskScheduler::ResumeDue() {
  // The count is fixed up front, so tasks appended during the pass are left for the next one.
  const size_t count = order.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t slot = order[i];
    if (slot == UINT32_MAX) continue;
    TaskState& s = slots[slot];
    if (!s.InUse || s.Running || s.StopRequested) continue;
    if (IsDue(s)) RunStep(slot);
  }
  // Compacts only after the loop, as it shifts indices, and once a quarter of the entries are
  // marks: 5 of 20, for example.
  if (tombstones > 0 && tombstones * 4 >= static_cast<int>(order.size())) Compact();
}

void TaskScheduler::Compact() {
  std::erase(order, UINT32_MAX);
  // Finish relies on OrderIndex, so it must follow the shift: the third entry of three becomes
  // index 1 when one mark before it goes.
  for (uint32_t i = 0; i < order.size(); ++i) slots[order[i]].OrderIndex = i;
  tombstones = 0;
}

}  // namespace platform
