/*
 * Global utility plug-in that places the export toolbar: instance hands out one object, Start adds
 * the toolbar to the host's main window, Stop deletes it.
 */
#include "QZyToolbar.h"

#include <QMainWindow>

#include "QExportToolbar.h"
#include "ZyModelExporter.h"

namespace {

// The instance handed out to the host (it owns it until DeleteThis).
QZyToolbar* theToolbar = nullptr;

} // namespace

QZyToolbar* QZyToolbar::instance()
{
    if (!theToolbar)
        theToolbar = new QZyToolbar();
    return theToolbar;
}

QZyToolbar::QZyToolbar() : exporter_(std::make_unique<ZyModelExporter>()) {}

QZyToolbar::~QZyToolbar()
{
    Stop();
}

DWORD QZyToolbar::Start()
{
    Interface* host = GetCOREInterface();
    QMainWindow* mainWindow = host ? host->GetQmaxMainWindow() : nullptr;
    // The toolbar_ check stops a second Start adding another toolbar; with no main window nothing
    // is added, yet the plug-in stays loaded.
    if (mainWindow && !toolbar_) {
        toolbar_ = new QExportToolbar(mainWindow);
        mainWindow->addToolBar(Qt::TopToolBarArea, toolbar_);
    }
    return GUPRESULT_KEEP;
}

void QZyToolbar::Stop()
{
    delete toolbar_.data();
}

void QZyToolbar::DeleteThis()
{
    // Clearing the pointer lets a later instance call create a fresh object.
    if (theToolbar == this)
        theToolbar = nullptr;
    delete this;
}

int QZyToolbar::ExportScene()
{
    return exporter_->DoExport(nullptr, nullptr, GetCOREInterface(), TRUE, 0);
}

QExportToolbar* QZyToolbar::toolbar() const
{
    return toolbar_.data();
}
