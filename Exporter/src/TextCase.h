#pragma once
// Lower-casing of host text the way file names are lower-cased in exports:
// Unicode simple case mapping, one character at a time.
#include <string>
#include <string_view>

namespace zyexp {

// The wide text lower-cased character by character, as UTF-8.
std::string lowerCaseUtf8(std::wstring_view text);

} // namespace zyexp
