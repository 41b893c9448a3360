#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

/// Builds a document from the parser's events. The library's own builder
/// checks every new member against all earlier ones of its object, which is
/// quadratic: a 1 MB object of 70,000 members took seconds. This one scans
/// small objects and indexes large ones, so parsing stays linear. A repeated
/// member keeps its first place and takes the last value, as before.
class JsonBuilder {
 public:
  using number_integer_t = JsonValue::number_integer_t;
  using number_unsigned_t = JsonValue::number_unsigned_t;
  using number_float_t = JsonValue::number_float_t;
  using string_t = JsonValue::string_t;
  using binary_t = JsonValue::binary_t;

  bool null() { return Put(JsonValue(nullptr)) != nullptr; }
  bool boolean(bool value) { return Put(JsonValue(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return Put(JsonValue(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return Put(JsonValue(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t&) { return Put(JsonValue(value)) != nullptr; }
  bool string(string_t& value) { return Put(JsonValue(std::move(value))) != nullptr; }
  bool binary(binary_t& value) { return Put(JsonValue::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t) { return Open(JsonValue::object()); }
  bool key(string_t& name) {
    pendingKey = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonValue::array()); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    error = ex.what();
    return false;
  }

  /// The document once parsing succeeded.
  JsonValue& Root() { return root; }
  const std::string& Error() const { return error; }

 protected:
  /// Places a value where the text puts it (for builders that read some
  /// events their own way).
  bool PutValue(JsonValue&& value) { return Put(std::move(value)) != nullptr; }

 private:
  struct Frame {
    JsonValue* Value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> Index;  // large objects only
  };
  static constexpr std::size_t IndexFrom = 32;

  JsonValue* Put(JsonValue&& value);
  bool Open(JsonValue&& container);
  bool Close();

  JsonValue root;
  std::vector<Frame> stack;
  std::string pendingKey;
  std::string error;
};

}  // namespace platform
