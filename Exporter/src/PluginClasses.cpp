#include "PluginClasses.h"

#include "ZyModelExporter.h"

namespace {

HINSTANCE module = nullptr;
// The toolbar utility handed out by its descriptor (owned by the host while it runs).
QZyToolbar* toolbarInstance = nullptr;

} // namespace

QZyToolbar::QZyToolbar() : exporter_(std::make_unique<ZyModelExporter>()) {}

QZyToolbar::~QZyToolbar() = default;

DWORD QZyToolbar::Start()
{
    return GUPRESULT_KEEP;
}

void QZyToolbar::DeleteThis()
{
    if (toolbarInstance == this)
        toolbarInstance = nullptr;
    delete this;
}

int QZyToolbar::ExportScene()
{
    return exporter_->DoExport(nullptr, nullptr, GetCOREInterface(), TRUE, 0);
}

void* ZyModelExporterClassDesc::Create(BOOL)
{
    return static_cast<SceneExport*>(new ZyModelExporter());
}

HINSTANCE ZyModelExporterClassDesc::HInstance()
{
    return zyexp::moduleHandle();
}

void* ZyToolbarClassDesc::Create(BOOL)
{
    if (!toolbarInstance)
        toolbarInstance = new QZyToolbar();
    return static_cast<GUP*>(toolbarInstance);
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
