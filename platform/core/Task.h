#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace platform {

class Component;
class TaskScheduler;
struct TaskPromise;

/// What a suspended task is waiting for.
enum class WaitKind : uint8_t {
  None,        ///< ready now (just started, or a child task just ended)
  Frame,       ///< the next frame
  GameTime,    ///< a deadline in game (scaled) seconds
  RealTime,    ///< a deadline in real (unscaled) seconds
  Condition,   ///< a predicate becoming true, checked once per frame
  TaskEnded,   ///< another started task ending
};

/// Identifies one started task; stale handles (a task that ended, or a slot
/// reused by a later task) are recognised by their generation.
struct TaskHandle {
  uint32_t Slot = UINT32_MAX;
  uint32_t Generation = 0;
  bool IsValid() const { return Slot != UINT32_MAX; }
  bool operator==(const TaskHandle&) const = default;
};

/// The record the scheduler keeps for one running top-level task.
struct TaskState {
  std::coroutine_handle<TaskPromise> Root;
  /// The innermost coroutine: the one to resume (a task awaiting a child task
  /// is resumed through the child).
  std::coroutine_handle<TaskPromise> Current;
  Component* Owner = nullptr;
  WaitKind Kind = WaitKind::None;
  int64_t Frame = 0;
  double Deadline = 0.0;
  bool (*Predicate)(const void*) = nullptr;
  const void* PredicateContext = nullptr;
  TaskHandle Awaited;
  uint32_t Generation = 0;
  uint32_t OrderIndex = 0;
  bool InUse = false;
  bool Running = false;
  bool StopRequested = false;
};

struct TaskPromise {
  TaskState* State = nullptr;
  std::coroutine_handle<TaskPromise> Continuation;
  std::exception_ptr Error;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<TaskPromise> self) noexcept {
      auto& p = self.promise();
      if (p.Continuation) {
        // A child task ended: its parent carries on in the same step.
        if (p.State) {
          p.State->Current = p.Continuation;
          p.State->Kind = WaitKind::None;
        }
        return p.Continuation;
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  class Task get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { Error = std::current_exception(); }
};

/// A frame-stepped task: a coroutine that a component starts with StartTask.
/// Its first step runs inside StartTask up to the first co_await; later steps
/// run in the frame loop's task phase. Awaiting a Task from inside another
/// runs it to its end as part of the caller (its first step runs at once).
class Task {
 public:
  using promise_type = TaskPromise;
  using Handle = std::coroutine_handle<TaskPromise>;

  Task() = default;
  explicit Task(Handle h) : handle(h) {}
  Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      handle = std::exchange(other.handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool IsValid() const { return static_cast<bool>(handle); }
  /// Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle, {}); }

  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      auto& cp = child.promise();
      cp.State = parent.promise().State;
      cp.Continuation = parent;
      if (cp.State) {
        cp.State->Current = child;
        cp.State->Kind = WaitKind::None;
      }
      return child;
    }
    void await_resume() {
      if (child && child.promise().Error) std::rethrow_exception(child.promise().Error);
    }
  };
  ChildAwaiter operator co_await() & noexcept { return ChildAwaiter{handle}; }
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle}; }

 private:
  void Reset() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle handle;
};

inline Task TaskPromise::get_return_object() { return Task(std::coroutine_handle<TaskPromise>::from_promise(*this)); }

namespace detail {
void SuspendForFrame(TaskState* state);
void SuspendForGameTime(TaskState* state, double seconds);
void SuspendForRealTime(TaskState* state, double seconds);
void SuspendForTask(TaskState* state, TaskHandle other);
bool IsTaskRunning(TaskHandle handle);
}  // namespace detail

/// The things a task may await.
namespace Wait {

struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept { detail::SuspendForFrame(h.promise().State); }
  void await_resume() const noexcept {}
};

struct GameSecondsAwaiter {
  double Seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept {
    detail::SuspendForGameTime(h.promise().State, Seconds);
  }
  void await_resume() const noexcept {}
};

struct RealSecondsAwaiter {
  double Seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept {
    detail::SuspendForRealTime(h.promise().State, Seconds);
  }
  void await_resume() const noexcept {}
};

template <class F>
struct ConditionAwaiter {
  F Condition;
  bool Negate;
  static bool Check(const void* self) {
    auto* me = static_cast<const ConditionAwaiter*>(self);
    return static_cast<bool>(me->Condition()) != me->Negate;
  }
  bool await_ready() const { return Check(this); }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept {
    if (TaskState* s = h.promise().State) {
      s->Kind = WaitKind::Condition;
      s->Predicate = &Check;
      s->PredicateContext = this;
    }
  }
  void await_resume() const noexcept {}
};

struct TaskEndedAwaiter {
  TaskHandle Other;
  bool await_ready() const noexcept { return !detail::IsTaskRunning(Other); }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept {
    detail::SuspendForTask(h.promise().State, Other);
  }
  void await_resume() const noexcept {}
};

/// Resumes on the next frame.
inline FrameAwaiter Frame() { return {}; }
/// Resumes once this many seconds of game (scaled) time have passed; frozen
/// while the time scale is 0. Never resumes in the same frame.
inline GameSecondsAwaiter Seconds(double seconds) { return {seconds}; }
/// Resumes once this many seconds of real (unscaled) time have passed.
inline RealSecondsAwaiter RealSeconds(double seconds) { return {seconds}; }
// Our compiler (GCC 12) destroys a closure built inside a co_await expression
// one time too many when it owns resources, so conditions written in place
// must capture by reference or by plain value (pointers, numbers). A condition
// that owns something (a shared_ptr, a string) is fine as a named local.
template <class F>
constexpr bool SafeInPlaceCondition = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

/// Resumes once the condition holds; checked at once, then once per frame.
template <class F>
ConditionAwaiter<std::decay_t<F>> Until(F&& condition) {
  static_assert(SafeInPlaceCondition<F>,
                "capture by reference (or name the lambda first): an owning closure inside co_await is unsafe here");
  return {std::forward<F>(condition), false};
}
/// Resumes once the condition stops holding; checked at once, then per frame.
template <class F>
ConditionAwaiter<std::decay_t<F>> While(F&& condition) {
  static_assert(SafeInPlaceCondition<F>,
                "capture by reference (or name the lambda first): an owning closure inside co_await is unsafe here");
  return {std::forward<F>(condition), true};
}
/// Resumes once the other started task has ended (or at once if it has).
inline TaskEndedAwaiter Ended(TaskHandle other) { return {other}; }

}  // namespace Wait

}  // namespace platform
