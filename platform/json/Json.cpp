#include "platform/json/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/json/JsonBuilder.h"
#include "platform/json/JsonRecord.h"

namespace platform {

JsonKind KindOf(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::boolean: return JsonKind::Bool;
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned: return JsonKind::Integer;
    case JsonValue::value_t::number_float: return JsonKind::Fractional;
    case JsonValue::value_t::string: return JsonKind::String;
    case JsonValue::value_t::array: return JsonKind::Array;
    case JsonValue::value_t::object: return JsonKind::Object;
    // Binary values cannot come out of the text parser; treat them (and
    // discarded values) as null rather than inventing a kind.
    default: return JsonKind::Null;
  }
}

const char* KindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "boolean";
    case JsonKind::Integer: return "integer";
    case JsonKind::Fractional: return "fractional number";
    case JsonKind::String: return "string";
    case JsonKind::Array: return "array";
    case JsonKind::Object: return "object";
  }
  return "unknown";
}

JsonParseResult ParseJson(std::string_view text) {
  JsonParseResult result;
  try {
    JsonBuilder builder;
    if (JsonValue::sax_parse(text.begin(), text.end(), &builder, JsonValue::input_format_t::json, true, false)) {
      result.Value = std::move(builder.Root());
    } else {
      result.Error = builder.Error();
    }
  } catch (const JsonValue::exception& e) {
    result.Value.reset();
    result.Error = e.what();
  } catch (const std::exception& e) {
    result.Value.reset();
    result.Error = std::string("JSON parse failed: ") + e.what();
  }
  return result;
}

bool TryParseJson(std::string_view text, JsonValue& out, std::string* error) {
  JsonParseResult parsed = ParseJson(text);
  if (!parsed) {
    if (error) *error = std::move(parsed.Error);
    return false;
  }
  out = std::move(*parsed.Value);
  return true;
}

std::string DumpJson(const JsonValue& value) {
  try {
    return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  } catch (const std::exception&) {
    // With the replace handler the only remaining failure is running out of
    // memory; an empty text is refused by every reader, which is the safe
    // outcome for a save.
    return std::string();
  }
}

const JsonValue* FindMember(const JsonValue& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool TryGetInt64(const JsonValue& value, int64_t& out) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    out = value.get<int64_t>();
    return true;
  }
  return false;
}

bool TryGetInt32(const JsonValue& value, int32_t& out) {
  int64_t wide = 0;
  if (!TryGetInt64(value, wide)) return false;
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(wide);
  return true;
}

bool TryGetDouble(const JsonValue& value, double& out) {
  if (!value.is_number()) return false;
  out = value.get<double>();
  return true;
}

bool TryGetString(const JsonValue& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get_ref<const std::string&>();
  return true;
}

bool TryGetBool(const JsonValue& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

double JsonNumberFromFloat(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  // The shortest decimal for the float, read back as a double: the writer
  // then prints that double's own shortest form, which is the same decimal.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double wide = 0.0;
  const auto read = std::from_chars(text, written.ptr, wide);
  // Guard against a double that would round to a different float; then the
  // exact widening is stored instead (longer text, still exact).
  if (written.ec != std::errc() || read.ec != std::errc() || static_cast<float>(wide) != value) {
    return static_cast<double>(value);
  }
  return wide;
}

}  // namespace platform
