#pragma once
// The toolbar's about box: "ZYMexp version <library file version>." and two
// lines about the exporter, in a message box titled "ZYMexp", shown modally.
#include <QString>

namespace zyexp {

// The box's text.
QString aboutBoxText();
// Shows the box until the artist closes it.
void showAboutBox();

} // namespace zyexp
