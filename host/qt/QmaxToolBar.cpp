#include "maxsdk/Qt/QmaxToolBar.h"

namespace MaxSDK {

QmaxToolBar::QmaxToolBar(const QString& objectName, const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setObjectName(objectName);
    // Docked toolbars of the host can be moved between its edges and floated.
    setMovable(true);
    setFloatable(true);
}

QmaxToolBar::~QmaxToolBar() = default;

} // namespace MaxSDK
