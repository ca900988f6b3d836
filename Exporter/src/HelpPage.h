#pragma once
// The exporter's help page: "zym/zym_plugin_ref.html" in the host's help
// directory, opened by the host's shell (the desktop's browser). A missing page
// or browser gives no message.
#include "maxsdk/Max.h"

namespace zyexp {

// The page's path.
MSTR helpPagePath(Interface& host);
// Opens the page; the shell's result (above 32: opened).
INT_PTR openHelpPage(Interface* host);

} // namespace zyexp
