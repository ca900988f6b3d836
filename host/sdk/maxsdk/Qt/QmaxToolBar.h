#pragma once
// The host's Qt toolbar class: a QToolBar that the host's main window docks and
// keeps in its layout by object name. Plug-in toolbars derive from it. Only
// plug-ins that use Qt include this header (and link zyhostqt).
#include <QToolBar>

#include "maxsdk/HostExport.h"

namespace MaxSDK {

class ZYHOST_API QmaxToolBar : public QToolBar {
    Q_OBJECT
public:
    // objectName identifies the toolbar in the host's saved layout; title is
    // shown on the toolbar's handle and in the main window's toolbar menu.
    QmaxToolBar(const QString& objectName, const QString& title, QWidget* parent = nullptr);
    ~QmaxToolBar() override;
};

} // namespace MaxSDK
