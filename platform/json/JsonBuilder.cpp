/*
 * Turns a parser's stream of events into a document tree. Scalars and containers alike go through
 * Put, which makes the value the root, an array element or the object member named by the last
 * key. Open then pushes the placed container so that following values land inside it, and Close
 * pops it.
 */
#include "platform/json/JsonBuilder.h"

namespace platform {

JsonValue* JsonBuilder::Put(JsonValue&& value) {
  if (stack.empty()) {
    root = std::move(value);
    return &root;
  }
  // Only the innermost container grows, so the pointers to the open
  // containers further out on the stack stay valid.
  Frame& frame = stack.back();
  if (frame.Value->is_array()) {
    auto& array = frame.Value->get_ref<JsonValue::array_t&>();
    array.push_back(std::move(value));
    return &array.back();
  }
  auto& object = frame.Value->get_ref<JsonValue::object_t&>();
  if (frame.Index) {
    if (auto it = frame.Index->find(pendingKey); it != frame.Index->end()) {
      auto& member = *(object.begin() + static_cast<std::ptrdiff_t>(it->second));
      member.second = std::move(value);
      return &member.second;
    }
  } else {
    for (auto& member : object)
      if (member.first == pendingKey) {
        member.second = std::move(value);
        return &member.second;
      }
  }
  object.emplace_back(std::move(pendingKey), std::move(value));
  if (frame.Index) {
    // Holds positions, not pointers, because the object's storage can move as it grows.
    frame.Index->emplace(object.back().first, object.size() - 1);
  } else if (object.size() >= IndexFrom) {
    // Built once, when the 32nd member arrives: it takes positions 0 to 31, and later members join
    // one by one above.
    frame.Index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
    frame.Index->reserve(object.size() * 2);
    std::size_t i = 0;
    for (const auto& member : object) frame.Index->emplace(member.first, i++);
  }
  return &object.back().second;
}

bool JsonBuilder::Open(JsonValue&& container) {
  JsonValue* placed = Put(std::move(container));
  stack.push_back({placed, nullptr});
  return true;
}

bool JsonBuilder::Close() {
  stack.pop_back();
  return true;
}

}  // namespace platform
