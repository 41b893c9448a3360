#pragma once
#include <string>
#include <string_view>

namespace quillmoor {

/// True for Unicode white space: ASCII spaces, tabs and line breaks, the
/// no-break and ideographic spaces and the other space separators.
bool IsWhiteSpace(char32_t codePoint);
/// True when the UTF-8 text is empty or only white space.
bool IsBlankText(std::string_view text);
/// Removes white space from the end of the UTF-8 text.
void TrimTrailingWhiteSpace(std::string& text);

}  // namespace quillmoor
