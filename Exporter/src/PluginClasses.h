#pragma once
// The exporter library's two classes as the host sees them: the scene exporter
// and the toolbar utility (a global utility plug-in started with the host).
#include "maxsdk/Max.h"

// The toolbar utility (QZyToolbar) is in QZyToolbar.h.
class ZyModelExporterClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    // A new exporter on every call (the host deletes it).
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override { return _M("ZyModelExporter"); }
    SClass_ID SuperClassID() override { return SCENE_EXPORT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x28706cd4, 0x0bff3c2f); }
    const MCHAR* Category() override { return _M("zy::Model File Exporter"); }
    const MCHAR* InternalName() override { return _M("ZyModelExporter"); }
    HINSTANCE HInstance() override;
};

class ZyToolbarClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    // The single toolbar utility, created on the first call.
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override { return _M("ZYM Export Toolbar"); }
    SClass_ID SuperClassID() override { return GUP_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x3a250e10, 0x5e5677a4); }
    const MCHAR* Category() override { return _M("Utility Toolbar"); }
    const MCHAR* InternalName() override { return _M("ZYM Export toolbar"); }
    HINSTANCE HInstance() override;
};

namespace zyexp {

ZyModelExporterClassDesc* exporterClassDesc();
ZyToolbarClassDesc* toolbarClassDesc();

// The library's module handle, kept when the library is loaded.
HINSTANCE moduleHandle();
void setModuleHandle(HINSTANCE module);

} // namespace zyexp
