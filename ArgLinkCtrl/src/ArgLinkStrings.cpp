/*
 * Answers library strings by id from a fixed table compiled into the library, with the module
 * handle only gating it: GetString returns text only after SetModule. Without a handle, or for an
 * unknown id, the answer is an empty string.
 */
#include "ArgLinkStrings.h"

#include "ArgLinkIds.h"

namespace arglink {

namespace {

HINSTANCE g_module = nullptr;

struct StringEntry {
    int id;
    const MCHAR* text;
};

constexpr StringEntry kStrings[] = {
    {IDS_LIBDESCRIPTION, _M("Argument Based Controller")},
    {IDS_CATEGORY, _M("Korvane Plugins")},
    {IDS_FLOAT_NAME, _M("ArgBased Float")},
    {IDS_POINT3_NAME, _M("ArgBased Point")},
    {IDS_POSITION_NAME, _M("ArgBased Position")},
    {IDS_ROTATION_NAME, _M("ArgBased Rotation")},
    {IDS_SCALE_NAME, _M("ArgBased Scale")},
    {IDS_GUP_NAME, _M("ArgBasedGUP")},
    {IDS_VISIBILITY_NAME, _M("ArgBased Visibility")},
};

} // namespace

void SetModule(HINSTANCE module) { g_module = module; }
HINSTANCE Module() { return g_module; }

const MCHAR* GetString(int id) {
    if (!g_module) return _M("");
    for (const StringEntry& e : kStrings)
        if (e.id == id) return e.text;
    return _M("");
}

} // namespace arglink
