// The library entry points of ZyMaterialTool.
#include "LibStrings.h"
#include "MaterialAttrib.h"
#include "MaterialTool.h"
#include "MaterialsList.h"
#include "maxsdk/ClassDesc.h"
#include "zy/Runtime.h"

// The host loads the library: this copy of the runtime starts.
ZY_PLUGIN_EXPORT void ZyLibAttach(HINSTANCE module) {
    SetLibInstance(module);
    zy::runtime::start();
}

// The host unloads the library: nothing of it may stay shown or running.
ZY_PLUGIN_EXPORT void ZyLibDetach() {
    TheMaterialTool().EndEditParams(GetCOREInterface(), nullptr);
    theMaterialsList().reset();
    zy::runtime::stop();
    SetLibInstance(nullptr);
}

ZY_PLUGIN_EXPORT const MCHAR* LibDescription() { return GetString(IDS_LIBDESCRIPTION); }

ZY_PLUGIN_EXPORT int LibNumberClasses() { return 2; }

ZY_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) {
    switch (i) {
    case 0: return GetMaterialToolDesc();
    case 1: return GetMaterialAttribDesc();
    default: return nullptr;
    }
}

// Release 16000, interface 42, revision 0: the host version the tool was made for.
ZY_PLUGIN_EXPORT ULONG LibVersion() { return MakeMaxVersion(16000, 42, 0); }

ZY_PLUGIN_EXPORT int LibInit() { return TRUE; }
