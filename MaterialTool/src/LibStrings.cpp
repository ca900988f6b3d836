/*
 * Maps the library's string ids to constant texts, with an empty text for any other id, and holds
 * the module handle the host gives the library.
 */
#include "LibStrings.h"

namespace {
// Null until SetLibInstance is called.
HINSTANCE libInstance = nullptr;
} // namespace

const MCHAR* GetString(int id) {
    switch (id) {
    case IDS_LIBDESCRIPTION: return _M("MaterialTool");
    case IDS_CATEGORY: return _M("Korvane Plugins");
    case IDS_UTILITY_NAME: return _M("ZyModelTool");
    case IDS_ATTRIB_NAME: return _M("MaterialAttrib");
    case IDS_ATTRIB_TITLE: return _M("Material Attributes");
    default: return _M("");
    }
}

HINSTANCE LibInstance() { return libInstance; }
void SetLibInstance(HINSTANCE module) { libInstance = module; }
