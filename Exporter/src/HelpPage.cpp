#include "HelpPage.h"

namespace zyexp {

MSTR helpPagePath(Interface& host)
{
    // "/" rather than the host's "\": this platform knows only "/".
    return MSTR(host.GetDir(APP_HELP_DIR)) + _M("/zym/zym_plugin_ref.html");
}

INT_PTR openHelpPage(Interface* host)
{
    if (!host)
        return 0;
    return host->GetUIServices().ShellExecute(nullptr, _M("open"), helpPagePath(*host), MSTR(), MSTR(), SW_SHOWNORMAL);
}

} // namespace zyexp
