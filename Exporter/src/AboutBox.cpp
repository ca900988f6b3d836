/*
 * Builds the about text from the library version string and two fixed lines, and shows it in a
 * modal message box titled "ZYMexp".
 */
#include "AboutBox.h"

#include <QMessageBox>

#include "VersionText.h"

namespace zyexp {

QString aboutBoxText()
{
    return QString::asprintf("ZYMexp version %s.\n", kLibraryVersionText) +
           "Exports 3D scenes to ZYM model files for the real-time simulation engine.\n"
           "Help: the toolbar's Help button opens the exporter's reference page.";
}

void showAboutBox()
{
    QMessageBox box;
    box.setObjectName("ZYMexpAbout");
    box.setWindowTitle("ZYMexp");
    box.setText(aboutBoxText());
    box.exec();
}

} // namespace zyexp
