#pragma once
// Parses scene-file text into a document. Every failure is a SceneError placed at
// "line L, column C" (syntax errors, numbers out of range such as 1e400, nesting
// deeper than kMaxJsonDepth) or at the JSON pointer of the object holding a key
// twice. Nothing recurses over the text's depth.
#include <string_view>

#include "zyhost/JsonCursor.h"

namespace zyhost {

// Arrays and objects nested deeper than this are refused before parsing. It keeps
// every walk over a document (reading, writing, formatting) within the stack.
inline constexpr int kMaxJsonDepth = 1000;

Json ParseJsonText(std::string_view text);

// "line L, column C" (1-based, columns in bytes) of a byte offset.
std::string TextPlace(std::string_view text, std::size_t offset);

} // namespace zyhost
