/*
 * Builds a dialog template in code with a read-only multi-line edit box and an OK button. It runs
 * the template modally through a handler that fills in the text and title on init and ends the
 * dialog on OK.
 */
#include "TextDialog.h"

namespace zyexp {

namespace {

DialogTemplate textDialogTemplate()
{
    DialogTemplate t;
    t.resourceId = kTextDialogResource;
    t.caption = kTextDialogCaption;
    t.width = 441;
    t.height = 310;
    ControlSpec edit;
    edit.id = kTextDialogEdit;
    edit.kind = ControlKind::Edit;
    edit.readOnly = true;
    edit.multiLine = true;
    edit.width = 430;
    edit.height = 280;
    ControlSpec ok;
    ok.id = IDOK;
    ok.kind = ControlKind::Button;
    ok.text = _M("OK");
    ok.width = 50;
    t.controls = {edit, ok};
    return t;
}

class TextDialogHandler : public DialogHandler {
public:
    // The handler keeps its own copy of the converted text but only the title pointer, which has
    // to stay valid for the modal call.
    TextDialogHandler(MSTR text, const MCHAR* title) : text_(std::move(text)), title_(title) {}
    void OnInit(IDialog& dlg, LPARAM) override
    {
        if (IDialogItem* edit = dlg.GetItem(kTextDialogEdit))
            edit->SetText(text_);
        if (title_)
            dlg.SetTitle(title_);
    }
    void OnCommand(IDialog& dlg, int id, int code) override
    {
        if (id == IDOK && code == BN_CLICKED)
            dlg.End(IDOK);
    }

private:
    MSTR text_;
    const MCHAR* title_;
};

} // namespace

void showTextDialog(Interface* host, const std::string& text, const MCHAR* title)
{
    // With a null host, nothing is shown and the function returns at once.
    if (!host)
        return;
    TextDialogHandler handler(FromUTF8(text), title);
    host->GetUIServices().DialogBox(nullptr, textDialogTemplate(), host->GetMAXHWnd(), handler);
}

} // namespace zyexp
