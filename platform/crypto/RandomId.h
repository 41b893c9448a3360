#pragma once
#include <optional>
#include <string>

namespace platform {

/// A fresh random 128-bit identifier written as 32 lowercase hexadecimal
/// digits (client purchase ids), from the operating system's secure random
/// source. None, with an error in the log, if that source fails: an id must
/// never be guessable, so there is no weaker fallback.
std::optional<std::string> NewRandomId128();

/// True when `text` has the form NewRandomId128 produces.
bool IsRandomId128(const std::string& text);

}  // namespace platform
