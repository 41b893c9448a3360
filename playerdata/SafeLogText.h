#pragma once
#include <string>
#include <string_view>

namespace quillmoor {

/// A decode failure message fit for the log. The JSON parser quotes the text
/// it stopped at ("last read: '…'"), and in a player document or pending
/// store that text can be an account id or a transaction key, which must
/// never reach the log in the clear; the quoted part is cut off, the
/// position and the reason stay.
inline std::string WithoutQuotedInput(std::string_view message) {
  constexpr std::string_view Quoted = "; last read:";
  const std::size_t at = message.find(Quoted);
  return std::string(at == std::string_view::npos ? message : message.substr(0, at));
}

}  // namespace quillmoor
