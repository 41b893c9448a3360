#include "screens/ToastText.h"

#include "platform/ui/TextLayout.h"

namespace quillmoor {

bool IsWhiteSpace(char32_t c) {
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool IsBlankText(std::string_view text) {
  for (int i = 0; i < static_cast<int>(text.size());)
    if (!IsWhiteSpace(platform::DecodeUtf8(text, i))) return false;
  return true;
}

void TrimTrailingWhiteSpace(std::string& text) {
  // Walk forwards (UTF-8 cannot be decoded backwards safely when malformed)
  // and remember where the last non-space character ended.
  int keep = 0;
  for (int i = 0; i < static_cast<int>(text.size());)
    if (!IsWhiteSpace(platform::DecodeUtf8(text, i))) keep = i;
  text.resize(static_cast<size_t>(keep));
}

}  // namespace quillmoor
