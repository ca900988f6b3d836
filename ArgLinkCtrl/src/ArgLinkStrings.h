#pragma once
// The library's module handle and its string table (language 1033). Strings come
// from the library's own module: without a module handle there is no text.
#include "maxsdk/BaseTypes.h"
#include "maxsdk/Strings.h"

namespace arglink {

void SetModule(HINSTANCE module);
HINSTANCE Module();
// The text of a string-table entry; empty without a module handle or for an unknown id.
const MCHAR* GetString(int id);

} // namespace arglink
