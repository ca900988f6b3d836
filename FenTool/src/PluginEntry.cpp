// The library's entry points. FenTool has no classes, only script functions.
#include "maxsdk/ClassDesc.h"

namespace {
HINSTANCE g_module = nullptr;
// Host release 22000, interface 55, revision 0.
constexpr ULONG kLibVersion = MakeMaxVersion(22000, 55, 0);
static_assert(kLibVersion == 1441806080);
} // namespace

ZY_PLUGIN_EXPORT void ZyLibAttach(HINSTANCE module) { g_module = module; }
ZY_PLUGIN_EXPORT void ZyLibDetach() { g_module = nullptr; }
ZY_PLUGIN_EXPORT const MCHAR* LibDescription() { return _M("FenTool Library"); }
ZY_PLUGIN_EXPORT ULONG LibVersion() { return kLibVersion; }
ZY_PLUGIN_EXPORT int LibInit() { return 1; }
