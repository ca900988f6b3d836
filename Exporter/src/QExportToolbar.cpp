/*
 * Builds the export toolbar: the constructor makes four buttons through addButton and connects
 * each release to its action. Export goes to the toolbar's own exporter; Options shows a dialog
 * created with the toolbar as its Qt parent, so it is deleted with the toolbar.
 */
#include "QExportToolbar.h"

#include <QFileInfo>
#include <QIcon>
#include <QToolButton>

#include "AboutBox.h"
#include "HelpPage.h"
#include "QOptionsDlg.h"
#include "ZyModelExporter.h"
#include "maxsdk/Max.h"

QExportToolbar::QExportToolbar(QWidget* parent)
    : MaxSDK::QmaxToolBar("ZyExportToolbar", "ZyExportToolbar", parent), exporter_(std::make_unique<ZyModelExporter>()),
      optionsDlg_(new QOptionsDlg(this))
{
    connect(addButton("exportButton", "Export", "/export.png"), &QToolButton::released, this,
            &QExportToolbar::exportScene);
    connect(addButton("optionsButton", "Options", "/options.png"), &QToolButton::released, this,
            &QExportToolbar::showOptions);
    connect(addButton("helpButton", "Help", "/help.png"), &QToolButton::released, this,
            [] { zyexp::openHelpPage(GetCOREInterface()); });
    connect(addButton("aboutButton", "About", "/about.png"), &QToolButton::released, this,
            [] { zyexp::showAboutBox(); });
}

QExportToolbar::~QExportToolbar() = default;

QToolButton* QExportToolbar::addButton(const char* name, const char* toolTip, const char* iconFile)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    // The text shows in place of a missing icon.
    button->setText(toolTip);
    Interface* host = GetCOREInterface();
    // Without a host the directory part is empty, so the path is just the icon file name, such as
    // "/export.png", and isFile tests that.
    const QString path = QString::fromStdWString(host ? host->GetDir(APP_ICONS_DIR) : _M("")) + iconFile;
    if (QFileInfo(path).isFile())
        button->setIcon(QIcon(path));
    addWidget(button);
    return button;
}

void QExportToolbar::exportScene()
{
    // No file name: the path comes from the open scene file. Problems show in the
    // Errors dialog like those of every export.
    exporter_->DoExport(nullptr, nullptr, GetCOREInterface(), TRUE, 0);
}

void QExportToolbar::showOptions()
{
    // show alone leaves an open dialog where it is; raise and activateWindow bring it to the front
    // with focus.
    optionsDlg_->show();
    optionsDlg_->raise();
    optionsDlg_->activateWindow();
}
