#pragma once
// Version texts: the library's own file version and the running application's.
// This platform has no version resources, so both come from here.
#include <string>

namespace zyexp {

// The exporter library's file version: four numbers joined by points.
inline constexpr char kLibraryVersionText[] = "0.0.0.1";

// The running application's file version text; empty when it has none.
const std::string& applicationVersionText();

// The number after the last "." of a version text; 0 without a ".".
unsigned int numberAfterLastDot(const std::string& text) noexcept;

} // namespace zyexp
