/*
 * Starts the external viewer from the options: the output path is put into the argument text, the
 * host's shell service runs the viewer, and a failure shows a message box.
 */
#include "ExternalViewer.h"

#include "ExporterOptions.h"

namespace zyexp {

MSTR viewerArguments(const MSTR& arguments, const MSTR& outputPath)
{
    static const MSTR placeholder = _M("$FILE$");
    MSTR result = arguments;
    const size_t at = result.find(placeholder);
    if (at != MSTR::npos)
        result.replace(at, placeholder.size(), _M("\"") + outputPath + _M("\""));
    return result;
}

void startViewer(Interface* host, const ExporterOptions& options, const std::string& outputPath)
{
    IUIServices& ui = host->GetUIServices();
    const INT_PTR result = ui.ShellExecute(nullptr, MSTR(), options.viewerPath(),
                                           viewerArguments(options.viewerArgs(), FromUTF8(outputPath)),
                                           options.viewerWorkDir(), SW_SHOWNORMAL);
    // ShellExecute answers a value above 32 on success.
    if (result <= 32)
        ui.MessageBox(nullptr, _M("Can't execute viewer."), _M("Error"), MB_OK | MB_ICONERROR);
}

} // namespace zyexp
