#pragma once
// The library's string table and module handle.
#include "maxsdk/BaseTypes.h"
#include "maxsdk/Strings.h"

enum LibStringId {
    IDS_LIBDESCRIPTION = 1, // "MaterialTool"
    IDS_CATEGORY = 2,       // "Korvane Plugins"
    IDS_UTILITY_NAME = 4,   // "ZyModelTool"
    IDS_ATTRIB_NAME = 5,    // "MaterialAttrib"
    IDS_ATTRIB_TITLE = 6,   // "Material Attributes"
};

// The text of a string id ("" for an unknown id). The texts are constants, so
// every result stays valid (no shared buffer that the next call overwrites).
const MCHAR* GetString(int id);

// The plug-in library's module handle, given by the host when it loads the
// library (null in tests that link the tool directly).
HINSTANCE LibInstance();
void SetLibInstance(HINSTANCE module);
