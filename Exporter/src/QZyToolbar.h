#pragma once
// The toolbar utility: the global utility plug-in of the exporter library, one
// per process. Started by the host, it puts the exporter's toolbar into the
// host's main window; a host without a desktop (no main window) gets no toolbar
// and keeps the utility loaded all the same.
#include <memory>

#include <QPointer>

#include "maxsdk/Max.h"

class QExportToolbar;
class ZyModelExporter;

class QZyToolbar : public GUP {
public:
    // The single instance, created on the first call.
    static QZyToolbar* instance();

    ~QZyToolbar() override;
    // Creates the toolbar in the host's main window; keeps the plug-in loaded.
    DWORD Start() override;
    // Removes the toolbar: its code goes when the library is unloaded.
    void Stop() override;
    // The host releases the single instance; the next request makes a new one.
    void DeleteThis() override;
    // The open scene to its own .zym file, through the utility's exporter.
    int ExportScene();
    // The toolbar while it is shown, else null.
    QExportToolbar* toolbar() const;

private:
    QZyToolbar();
    std::unique_ptr<ZyModelExporter> exporter_;
    QPointer<QExportToolbar> toolbar_;
};
