/*
 * Builds the about dialog's layout in code and shows it as a modal dialog through the host's UI
 * services. aboutTemplate assembles the caption, size and the five controls. AboutHandler centres
 * the dialog over the given parent when it opens and ends it with IDOK when OK is clicked.
 * showAboutDialog joins the two and does nothing without a host.
 */
#include "AboutDialog.h"

namespace zyexp {

namespace {

DialogTemplate aboutTemplate()
{
    DialogTemplate t;
    t.resourceId = kAboutDialogResource;
    t.caption = _M("Dialog");
    t.width = 245;
    t.height = 80;
    ControlSpec group{0, ControlKind::Group, _M(""), false, false, 230, 50};
    ControlSpec version{kAboutVersionText, ControlKind::Static, _M("ZYMExp version 0.0.1"), false, false, 200, 10};
    ControlSpec line2{1062, ControlKind::Static, _M("Exports scenes as ZYM model files."), false, false, 200, 10};
    ControlSpec line3{1063, ControlKind::Static, _M("ZYM tool chain"), false, false, 200, 10};
    ControlSpec ok{IDOK, ControlKind::Button, _M("OK"), false, false, 50, 14};
    t.controls = {group, version, line2, line3, ok};
    return t;
}

class AboutHandler : public DialogHandler {
public:
    AboutHandler(IUIServices& ui, HWND parent) : ui_(ui), parent_(parent) {}
    // Centring happens once, when the dialog opens, against the parent passed to showAboutDialog.
    void OnInit(IDialog& dlg, LPARAM) override { ui_.CenterWindow(dlg.GetHWND(), parent_); }
    void OnCommand(IDialog& dlg, int id, int code) override
    {
        // Only a click on OK ends the dialog; every other command is ignored and the dialog stays
        // open.
        if (id == IDOK && code == BN_CLICKED)
            dlg.End(IDOK);
    }

private:
    IUIServices& ui_;
    HWND parent_;
};

} // namespace

void showAboutDialog(Interface* host, HWND parent)
{
    // Without a host there are no UI services to show the dialog through, so the call just
    // returns.
    if (!host)
        return;
    // The handler lives on the stack for the length of the DialogBox call that uses it.
    AboutHandler handler(host->GetUIServices(), parent);
    host->GetUIServices().DialogBox(nullptr, aboutTemplate(), parent, handler);
}

} // namespace zyexp
