// The library's entry points as the host calls them after loading it.
#include "ArgLinkIds.h"
#include "ArgLinkStrings.h"
#include "ArgToolbar.h"
#include "ClassDescs.h"

namespace {
// The host release the library is built for: 16000, interface 42, revision 0.
constexpr ULONG kLibVersion = MakeMaxVersion(16000, 42, 0);
static_assert(kLibVersion == 1048586752);
} // namespace

ZY_PLUGIN_EXPORT void ZyLibAttach(HINSTANCE module) { arglink::SetModule(module); }

ZY_PLUGIN_EXPORT void ZyLibDetach() {
    ArgBasedGUP::Instance().Shutdown();
    arglink::SetModule(nullptr);
}

ZY_PLUGIN_EXPORT const MCHAR* LibDescription() { return arglink::GetString(arglink::IDS_LIBDESCRIPTION); }
ZY_PLUGIN_EXPORT int LibNumberClasses() { return arglink::kNumClasses; }
ZY_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return arglink::GetClassDesc(i); }
ZY_PLUGIN_EXPORT ULONG LibVersion() { return kLibVersion; }
