// A plug-in library built only for the tests of batch export: one custom-attribute
// class, "TestFault", whose Load does what its chunk 0x100 names — the faults a
// worker must survive being reported for:
//   abort             says so on standard error and aborts the process (SIGABRT)
//   segv              dies of a segmentation fault (SIGSEGV)
//   hang              never returns
//   interrupt-parent  sends Ctrl-C (SIGINT) to the parent process, then loads normally
//   error-box         shows an error message box "refused by the fault plug-in"
//   chatter           prints lines "chatter N" for N = 0 ... 99999 on standard error, then loads normally
// Any other text loads normally.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maxsdk/Max.h"

namespace {

constexpr Class_ID kFaultClassId(0x7e571a91, 0x2d2c3b4b);
constexpr USHORT kFaultChunk = 0x100;

void Fault(const char* what) {
    if (std::strcmp(what, "abort") == 0) {
        std::fputs("fault plug-in: aborting\n", stderr);
        std::abort();
    }
    if (std::strcmp(what, "chatter") == 0)
        for (int i = 0; i < 100000; ++i) std::fprintf(stderr, "chatter %d\n", i);
    if (std::strcmp(what, "error-box") == 0)
        GetCOREInterface()->GetUIServices().MessageBox(nullptr, _M("refused by the fault plug-in"), _M("Error"),
                                                       MB_OK | MB_ICONERROR);
    // The signal a stray pointer brings; raised, so that no sanitizer turns the
    // crash into a report and an exit status.
    if (std::strcmp(what, "segv") == 0) raise(SIGSEGV);
    if (std::strcmp(what, "hang") == 0)
        for (;;) pause();
    if (std::strcmp(what, "interrupt-parent") == 0) kill(getppid(), SIGINT);
}

class TestFault : public CustAttrib {
public:
    Class_ID ClassID() override { return kFaultClassId; }
    void GetClassName(MSTR& s) override { s = _M("TestFault"); }
    IOResult Save(ISave*) override { return IO_OK; }
    IOResult Load(ILoad* iload) override {
        IOResult r;
        while ((r = iload->OpenChunk()) == IO_OK) {
            char* what = nullptr;
            if (iload->CurChunkID() == kFaultChunk && iload->ReadCStringChunk(what) == IO_OK) Fault(what);
            iload->CloseChunk();
        }
        return r == IO_END ? IO_OK : r;
    }
};

class TestFaultClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return static_cast<Animatable*>(new TestFault()); }
    const MCHAR* ClassName() override { return _M("TestFault"); }
    SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
    Class_ID ClassID() override { return kFaultClassId; }
    const MCHAR* Category() override { return _M("Tests"); }
    const MCHAR* InternalName() override { return _M("TestFault"); }
};

TestFaultClassDesc faultDesc;

} // namespace

ZY_PLUGIN_EXPORT const MCHAR* LibDescription() { return _M("zyhost fault plug-in (tests)"); }
ZY_PLUGIN_EXPORT int LibNumberClasses() { return 1; }
ZY_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? &faultDesc : nullptr; }
ZY_PLUGIN_EXPORT ULONG LibVersion() { return VERSION_3DSMAX; }
