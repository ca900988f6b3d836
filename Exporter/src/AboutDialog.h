#pragma once
// The exporter's about dialog (dialog resource 102), shown from the host's
// export dialog.
#include "maxsdk/Max.h"

namespace zyexp {

inline constexpr int kAboutDialogResource = 102;
inline constexpr int kAboutVersionText = 1061;

// Modal over parent; OK ends it.
void showAboutDialog(Interface* host, HWND parent);

} // namespace zyexp
