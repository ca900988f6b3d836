#pragma once
// The exporter's toolbar in the host's main window: Export (the open scene to
// its .zym file), Options (the options dialog, modeless), Help (the help page)
// and About (the version box), in that order. Each button is a tool button with
// a tool tip and an icon from the host's icon directory, acting on release.
#include <memory>

#include "maxsdk/Qt/QmaxToolBar.h"

class QOptionsDlg;
class QToolButton;
class ZyModelExporter;

class QExportToolbar : public MaxSDK::QmaxToolBar {
    Q_OBJECT
public:
    explicit QExportToolbar(QWidget* parent = nullptr);
    ~QExportToolbar() override;

    QOptionsDlg* optionsDialog() const { return optionsDlg_; }

private:
    // A tool button with its tool tip and the icon file of that name in the
    // host's icon directory (none when the file is missing).
    QToolButton* addButton(const char* name, const char* toolTip, const char* iconFile);
    // Export: the open scene, through the toolbar's own exporter.
    void exportScene();
    void showOptions();

    std::unique_ptr<ZyModelExporter> exporter_;
    QOptionsDlg* optionsDlg_ = nullptr;
};
