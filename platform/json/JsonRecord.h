#pragma once
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

/// One stored field of a record: its member name in the JSON text and the
/// data member it maps to.
template <class Owner, class Member>
struct JsonField {
  std::string_view Name;
  Member Owner::*Pointer;
};

/// Builds a JsonField; used inside a record's Fields() list.
template <class Owner, class Member>
constexpr JsonField<Owner, Member> Field(std::string_view name, Member Owner::*pointer) {
  return {name, pointer};
}

/// A stored record declares its fields once, in declaration order, with a
/// static Fields() returning a tuple of Field(...) entries:
///
///   struct StarData {
///     int32_t Level = 1;
///     int32_t Star = 1;
///     static constexpr auto Fields() {
///       return std::tuple{Field("Level", &StarData::Level), Field("Star", &StarData::Star)};
///     }
///   };
///
/// Supported field types: bool, int32_t, int64_t (and other integers),
/// enumerations (stored as their integer value), float, double, std::string,
/// nested records, and std::vector of any of these.
///
/// Encoding writes every field, in the order of Fields(), as one compact
/// object; the same record always gives the same text. An empty string is
/// "" and an empty list is [], never omitted. float fields are written in the
/// shortest decimal text that reads back to the same float (0.1f is "0.1",
/// not "0.10000000149011612"); int64 fields are plain JSON integers over
/// their full range; strings are UTF-8 as is (see Json.h).
///
/// Decoding starts from a default-constructed record: a member absent from
/// the text, or null, keeps the record's default; members that are not
/// fields are ignored; a null element inside a list is skipped. A member of
/// the wrong kind (a string where an integer is expected, a fractional number
/// for an integer field, an integer outside the field's range) fails the
/// whole decode with a message naming the member's path.
template <class T>
concept JsonRecord = requires { T::Fields(); };

/// The record as a JSON object (fields in declaration order).
template <JsonRecord T>
JsonValue RecordToJson(const T& record);
/// The record's compact JSON text.
template <JsonRecord T>
std::string EncodeRecord(const T& record);
/// Fills `out` from a JSON object. On failure `out` is untouched and `error`
/// (when given) says which member was wrong.
template <JsonRecord T>
bool TryRecordFromJson(const JsonValue& value, T& out, std::string* error = nullptr);
/// Parses and decodes a record's text; invalid JSON, a non-object text or a
/// mistyped member fail with a message. Never throws.
template <JsonRecord T>
bool TryDecodeRecord(std::string_view text, T& out, std::string* error = nullptr);

/// The double that a float field is stored as: the shortest decimal that
/// reads back to `value` as a float. Non-finite values pass through (and are
/// written as null).
double JsonNumberFromFloat(float value);

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
JsonValue Encode(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return JsonValue(value);
  } else if constexpr (std::is_enum_v<T>) {
    return JsonValue(static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(value)));
  } else if constexpr (std::is_integral_v<T>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return JsonValue(JsonNumberFromFloat(value));
  } else if constexpr (std::is_same_v<T, double>) {
    return JsonValue(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return JsonValue(value);
  } else if constexpr (IsVector<T>::value) {
    JsonValue array = JsonValue::array();
    array.get_ref<JsonValue::array_t&>().reserve(value.size());
    for (const auto& element : value) array.push_back(Encode(element));
    return array;
  } else if constexpr (JsonRecord<T>) {
    JsonValue object = JsonValue::object();
    std::apply([&](const auto&... field) { (object.emplace(std::string(field.Name), Encode(value.*(field.Pointer))), ...); },
               T::Fields());
    return object;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a field of a stored record");
  }
}

// Why a decode failed: the path to the bad value (".Rewards[2].Amount",
// built on the way back up, so success costs nothing) and what was wrong.
struct Failure {
  std::string Path;
  std::string Message;
};

inline bool Mismatch(const char* expected, const JsonValue& found, Failure& error) {
  error.Message = std::string("expected ") + expected + ", found " + KindName(KindOf(found));
  return false;
}

inline std::string Describe(const Failure& failure) {
  std::string_view path = failure.Path;
  if (path.starts_with('.')) path.remove_prefix(1);
  return path.empty() ? failure.Message : std::string(path) + ": " + failure.Message;
}

// Decodes a non-null value into `out`; `out` is untouched on failure.
template <class T>
bool Decode(const JsonValue& value, T& out, Failure& error) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return Mismatch("boolean", value, error);
    out = value.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!Decode(value, raw, error)) return false;
    out = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!value.is_number_integer()) return Mismatch("integer", value, error);
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        error.Message = std::string("integer ") + std::to_string(u) + " out of range";
        return false;
      }
      out = static_cast<T>(u);
      return true;
    }
    const int64_t s = value.get<int64_t>();
    if (!std::in_range<T>(s)) {
      error.Message = std::string("integer ") + std::to_string(s) + " out of range";
      return false;
    }
    out = static_cast<T>(s);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) return Mismatch("number", value, error);
    const double d = value.get<double>();
    if constexpr (std::is_same_v<T, float>) {
      if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max()) {
        error.Message = "number out of float range";
        return false;
      }
    }
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return Mismatch("string", value, error);
    out = value.get_ref<const std::string&>();
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) return Mismatch("array", value, error);
    T list;
    list.reserve(value.size());
    size_t index = 0;
    for (const JsonValue& element : value) {
      if (!element.is_null()) {
        typename T::value_type item{};
        if (!Decode(element, item, error)) {
          error.Path = "[" + std::to_string(index) + "]" + error.Path;
          return false;
        }
        list.push_back(std::move(item));
      }
      ++index;
    }
    out = std::move(list);
    return true;
  } else if constexpr (JsonRecord<T>) {
    if (!value.is_object()) return Mismatch("object", value, error);
    T record{};
    bool ok = true;
    std::apply(
        [&](const auto&... field) {
          auto one = [&](const auto& f) {
            if (!ok) return;
            const JsonValue* member = FindMember(value, f.Name);
            if (!member || member->is_null()) return;
            if (!Decode(*member, record.*(f.Pointer), error)) {
              error.Path = "." + std::string(f.Name) + error.Path;
              ok = false;
            }
          };
          (one(field), ...);
        },
        T::Fields());
    if (ok) out = std::move(record);
    return ok;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a field of a stored record");
  }
}

}  // namespace json_detail

template <JsonRecord T>
JsonValue RecordToJson(const T& record) {
  return json_detail::Encode(record);
}

template <JsonRecord T>
std::string EncodeRecord(const T& record) {
  return DumpJson(RecordToJson(record));
}

template <JsonRecord T>
bool TryRecordFromJson(const JsonValue& value, T& out, std::string* error) {
  json_detail::Failure failure;
  if (json_detail::Decode(value, out, failure)) return true;
  if (error) *error = json_detail::Describe(failure);
  return false;
}

template <JsonRecord T>
bool TryDecodeRecord(std::string_view text, T& out, std::string* error) {
  JsonParseResult parsed = ParseJson(text);
  if (!parsed) {
    if (error) *error = std::move(parsed.Error);
    return false;
  }
  return TryRecordFromJson(*parsed.Value, out, error);
}

}  // namespace platform
