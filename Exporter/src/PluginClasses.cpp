/*
 * Defines the two class descriptors and the module handle they report; both HInstance methods read
 * the handle stored by setModuleHandle, so it must be set before the host asks.
 */
#include "PluginClasses.h"

#include "QZyToolbar.h"
#include "ZyModelExporter.h"

namespace {

HINSTANCE module = nullptr;

} // namespace

void* ZyModelExporterClassDesc::Create(BOOL)
{
    // Casting to the base first gives the host the SceneExport subobject address behind the void
    // pointer.
    return static_cast<SceneExport*>(new ZyModelExporter());
}

HINSTANCE ZyModelExporterClassDesc::HInstance()
{
    return zyexp::moduleHandle();
}

void* ZyToolbarClassDesc::Create(BOOL)
{
    return static_cast<GUP*>(QZyToolbar::instance());
}

HINSTANCE ZyToolbarClassDesc::HInstance()
{
    return zyexp::moduleHandle();
}

namespace zyexp {

ZyModelExporterClassDesc* exporterClassDesc()
{
    static ZyModelExporterClassDesc desc;
    return &desc;
}

ZyToolbarClassDesc* toolbarClassDesc()
{
    static ZyToolbarClassDesc desc;
    return &desc;
}

HINSTANCE moduleHandle()
{
    return module;
}

void setModuleHandle(HINSTANCE handle)
{
    module = handle;
}

} // namespace zyexp
