#pragma once
// Lower-casing of host text the way file names are lower-cased in exports:
// Unicode simple case mapping, one character at a time.
#include <string>
#include <string_view>

namespace zyexp {

// The wide text lower-cased character by character, as UTF-8.
std::string lowerCaseUtf8(std::wstring_view text);
// The same for UTF-8 text.
std::string lowerCaseUtf8(std::string_view text);

// True when a and b are equal once ASCII letters are folded to lower case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

} // namespace zyexp
