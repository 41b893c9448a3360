#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

/// A notification several subscribers share. The subscriber list is replaced
/// atomically on every change, so raising it while a subscriber connects or
/// disconnects (even from inside a callback, or from another thread) is safe:
/// a raise sees the list as it was when the raise began.
template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Signal() : subscribers(std::make_shared<const List>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  /// Adds a subscriber; returns the id that Disconnect takes.
  int Connect(Callback callback) {
    const int id = nextId.fetch_add(1);
    Replace([&](List& list) { list.emplace_back(id, std::move(callback)); });
    return id;
  }

  void Disconnect(int id) {
    Replace([&](List& list) {
      std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
    });
  }

  void DisconnectAll() { subscribers.store(std::make_shared<const List>()); }

  int Count() const { return static_cast<int>(subscribers.load()->size()); }

  void operator()(Args... args) const {
    auto snapshot = subscribers.load();
    for (const auto& [id, callback] : *snapshot) callback(args...);
  }

 private:
  using List = std::vector<std::pair<int, Callback>>;

  template <class Edit>
  void Replace(Edit edit) {
    auto current = subscribers.load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      edit(*next);
      std::shared_ptr<const List> replacement = std::move(next);
      if (subscribers.compare_exchange_weak(current, replacement)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> subscribers;
  std::atomic<int> nextId{1};
};

}  // namespace platform
