#pragma once
// The exporter's text window (dialog resource 115): a read-only multi-line edit
// box and an OK button. The Errors dialog and the statistics window both use it.
#include <string>

#include "maxsdk/Max.h"

namespace zyexp {

inline constexpr int kTextDialogResource = 115;
inline constexpr int kTextDialogEdit = 1049;
inline constexpr MCHAR kTextDialogCaption[] = _M("Errors");

// Shows the text (UTF-8) modally over the host's main window. title replaces
// the resource's caption "Errors" when not null.
void showTextDialog(Interface* host, const std::string& text, const MCHAR* title = nullptr);

} // namespace zyexp
