#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

/// The JSON document model: nlohmann's ordered_json, so objects keep their
/// members in the order they were read or inserted.
///
/// Text form, as read and written by this layer:
/// - Integers are 64-bit. A number without fraction or exponent is an
///   integer when it fits int64 (values up to uint64 max are kept exactly as
///   unsigned); anything with '.', 'e' or 'E' is fractional, even "1.0".
/// - Fractional numbers are doubles written in the shortest text that reads
///   back to the same double. NaN and infinities have no JSON form and are
///   written as null.
/// - Strings are UTF-8 and written as is (no \u escapes for non-ASCII);
///   only '"', '\\' and control characters are escaped. Text that is not
///   valid UTF-8 is refused by the parser (an error value) and, when it
///   reaches the writer from a std::string, each bad byte sequence is written
///   as U+FFFD. Neither path throws.
using JsonValue = nlohmann::ordered_json;

/// The kinds the game tells apart when it reads a document.
enum class JsonKind { Null = 0, Bool = 1, Integer = 2, Fractional = 3, String = 4, Array = 5, Object = 6 };

/// The kind of a value (signed and unsigned integers are both Integer).
JsonKind KindOf(const JsonValue& value);
/// Lower-case name of a kind, for error messages ("integer", "object", ...).
const char* KindName(JsonKind kind);

/// Outcome of parsing: a value, or the parser's message. Never throws.
struct JsonParseResult {
  std::optional<JsonValue> Value;
  /// Empty on success; otherwise says where and why the text was refused.
  std::string Error;

  explicit operator bool() const { return Value.has_value(); }
};

/// Parses one complete JSON text (surrounding white space allowed, nothing
/// else after the value). Malformed text, invalid UTF-8 and empty input come
/// back as an error value.
JsonParseResult ParseJson(std::string_view text);

/// Try-form of ParseJson: true and `out` set on success; on failure `out` is
/// untouched and `error` (when given) receives the message.
bool TryParseJson(std::string_view text, JsonValue& out, std::string* error = nullptr);

/// Compact text of a value: no white space at all, members in their stored
/// order. Never throws (invalid UTF-8 inside strings becomes U+FFFD).
std::string DumpJson(const JsonValue& value);

/// The member `name` of an object, or nullptr when `object` is not an object
/// or has no such member.
const JsonValue* FindMember(const JsonValue& object, std::string_view name);

/// Reads a JSON integer into the type's range; false for any other kind or
/// when the value does not fit (no rounding of fractional numbers).
bool TryGetInt32(const JsonValue& value, int32_t& out);
bool TryGetInt64(const JsonValue& value, int64_t& out);
/// Reads any JSON number, integer or fractional.
bool TryGetDouble(const JsonValue& value, double& out);
/// Reads a JSON string.
bool TryGetString(const JsonValue& value, std::string& out);
/// Reads a JSON boolean.
bool TryGetBool(const JsonValue& value, bool& out);

}  // namespace platform
