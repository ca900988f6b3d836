// The exporter library's entry points: what the host calls when it loads and
// unloads the library, its class descriptors and its two script functions.
#include "ExporterOptions.h"
#include "NodeInfoOverlay.h"
#include "NodeTypeText.h"
#include "PluginClasses.h"
#include "ZyModelExporter.h"
#include "lua_util.h"
#include "maxsdk/Max.h"
#include "zy/Runtime.h"

// The library is loaded: keep the module handle, follow the selection for the
// node information overlay and start this library's copy of the runtime services.
ZY_PLUGIN_EXPORT void ZyLibAttach(HINSTANCE module)
{
    zyexp::setModuleHandle(module);
    zyexp::startNodeInfoOverlay();
    zy::runtime::start();
}

// The library is unloaded: the host lets go of the overlay, the property state
// goes (script states belong to their owners), then the runtime services stop
// their threads.
ZY_PLUGIN_EXPORT void ZyLibDetach()
{
    zyexp::stopNodeInfoOverlay();
    lu::releaseSharedPropertyScript();
    zy::runtime::stop();
}

ZY_PLUGIN_EXPORT const MCHAR* LibDescription()
{
    return _M("zyModel export");
}

ZY_PLUGIN_EXPORT int LibNumberClasses()
{
    return 2;
}

ZY_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i)
{
    switch (i) {
    case 0: return zyexp::exporterClassDesc();
    case 1: return zyexp::toolbarClassDesc();
    default: return nullptr;
    }
}

ZY_PLUGIN_EXPORT ULONG LibVersion()
{
    return VERSION_3DSMAX;
}

ZY_PLUGIN_EXPORT int LibInit()
{
    return TRUE;
}

// ExportToZYM(fileName) -> 1: exports the scene to that file; problems are
// reported in the Errors dialog, never through the result.
def_visible_primitive(ExportToZYM, "ExportToZYM");
Value* ExportToZYM_cf(Value** arg_list, int count)
{
    check_arg_count(ExportToZYM, 1, count);
    const MCHAR* path = arg_list[0]->to_string();
    ZyModelExporter exporter;
    exporter.DoExport(path, nullptr, GetCOREInterface(), TRUE, 0);
    return Integer::intern(1);
}

// SetNodeType(node, type) -> 1 when the node's text was rewritten with that
// TYPE, 0 when the node has no text or its text does not evaluate.
def_visible_primitive(SetNodeType, "SetNodeType");
Value* SetNodeType_cf(Value** arg_list, int count)
{
    check_arg_count(SetNodeType, 2, count);
    INode* node = arg_list[0]->to_node();
    const MCHAR* type = arg_list[1]->to_string();
    const bool done = zyexp::setNodeType(node, ToUTF8(type ? type : _M("")), zyexp::pluginConfigDirectory());
    return Integer::intern(done ? 1 : 0);
}
