/*
 * Implements the track-list editor shared by a modal dialog and a motion-panel rollup, both built
 * from one dialog template. ArgBasedControlDlg holds the edited controller as reference 0, refills
 * the list on each REFMSG_CHANGE and turns list, button, name and argument input into calls on the
 * controller. Control pointers exist only between OnInit and OnDestroy. The modal subclass is a
 * single static object that Run binds to a controller for the span of DialogBox, and it closes
 * early when the controller is deleted or no dependent other than editors is left. The rollup
 * subclass binds in its constructor and removes its page when destroyed.
 */
#include "TrackListEditor.h"

#include "ArgLinkIds.h"
#include "ArgLinkStrings.h"

using namespace arglink;

namespace {

// Longest track name kept; longer typed names are cut to this length.
constexpr std::size_t kMaxNameLength = 256;

ControlSpec Spec(int id, ControlKind kind, const MSTR& text = MSTR(), int width = 100) {
    ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.width = width;
    return c;
}

} // namespace

// ---- shared editor ----

ArgBasedControlDlg::~ArgBasedControlDlg() { ReplaceReference(0, nullptr, FALSE); }

Class_ID ArgBasedControlDlg::ClassID() { return kEditorClassId; }

// Width and height apply to the whole dialog; each control's width comes from Spec, which defaults
// to 100.
DialogTemplate ArgBasedControlDlg::Template(int resourceId, const MSTR& caption) {
    DialogTemplate t;
    t.resourceId = resourceId;
    t.caption = caption;
    t.width = 160;
    t.height = 220;
    t.controls = {
        Spec(IDC_TRACK_LIST, ControlKind::ListBox, MSTR(), 150),
        Spec(IDC_SET_ACTIVE, ControlKind::Button, _M("Set Active"), 70),
        Spec(IDC_CLEAR_ACTIVE, ControlKind::Button, _M("Clear Active"), 70),
        Spec(IDC_ADD, ControlKind::Button, _M("Add"), 45),
        Spec(IDC_DEL, ControlKind::Button, _M("Del"), 45),
        Spec(IDC_CLEAR, ControlKind::Button, _M("Clear"), 45),
        Spec(0, ControlKind::Static, _M("Argument"), 50),
        Spec(IDC_ARGUMENT_EDIT, ControlKind::CustEdit, MSTR(), 50),
        Spec(IDC_ARGUMENT_SPIN, ControlKind::Spinner, MSTR(), 10),
        Spec(0, ControlKind::Static, _M("Name"), 50),
        Spec(IDC_NAME_EDIT, ControlKind::CustEdit, MSTR(), 100),
    };
    // Two static labels share id 0 in the resource; only the last is addressable.
    return t;
}

RefTargetHandle ArgBasedControlDlg::GetReference(int i) {
    // Only slot 0 exists, and it is null while no controller is bound.
    return i == 0 && controller_ ? static_cast<RefTargetHandle>(controller_) : nullptr;
}

void ArgBasedControlDlg::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) controller_ = static_cast<IArgLinkCtrl*>(static_cast<Control*>(rtarg));
}

void ArgBasedControlDlg::Edit(IArgLinkCtrl* controller) { ReplaceReference(0, controller, FALSE); }

void ArgBasedControlDlg::Release(BOOL deleteUnused) { ReplaceReference(0, nullptr, deleteUnused); }

RefResult ArgBasedControlDlg::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                               BOOL) {
    // From any other target only deletion matters; all other messages from it are ignored.
    if (!controller_ || hTarget != static_cast<RefTargetHandle>(controller_)) {
        if (message == REFMSG_TARGET_DELETED) ControllerDeleted();
        return REF_SUCCEED;
    }
    switch (message) {
    // Any change of the controller refills the list, keeping the selected row.
    case REFMSG_CHANGE: FillList(); break;
    case REFMSG_REF_DELETED: ControllerReferenceDropped(); break;
    case REFMSG_TARGET_DELETED: ControllerDeleted(); break;
    default: break;
    }
    return REF_SUCCEED;
}

void ArgBasedControlDlg::OnInit(IDialog& dlg, LPARAM) {
    dialog_ = &dlg;
    list_ = dlg.GetItem(IDC_TRACK_LIST);
    nameEdit_ = dlg.GetItem(IDC_NAME_EDIT);
    argumentEdit_ = dlg.GetItem(IDC_ARGUMENT_EDIT);
    argumentSpinner_ = dlg.GetISpinner(IDC_ARGUMENT_SPIN);
    if (argumentSpinner_) {
        argumentSpinner_->LinkToEdit(IDC_ARGUMENT_EDIT);
        // The argument spinner starts at 0 with a floor of 0, unlike the toolbar's spinner, which
        // allows -1.
        argumentSpinner_->SetLimits(0, 999999999, TRUE);
        argumentSpinner_->SetValue(0, FALSE);
    }
    if (argumentEdit_) argumentEdit_->SetText(_M("0"));
    FillList();
}

void ArgBasedControlDlg::OnDestroy(IDialog&) {
    dialog_ = nullptr;
    // The custom controls are released before their pointers are cleared, and then the controller
    // reference is dropped; whether an unused controller is deleted is left to
    // DeletesUnusedController.
    ReleaseICustEdit(nameEdit_);
    ReleaseICustEdit(argumentEdit_);
    ReleaseISpinner(argumentSpinner_);
    list_ = nullptr;
    nameEdit_ = argumentEdit_ = nullptr;
    argumentSpinner_ = nullptr;
    Release(DeletesUnusedController());
}

int ArgBasedControlDlg::SelectedRow() { return list_ ? list_->GetCurSel() : -1; }

void ArgBasedControlDlg::FillList() {
    if (!list_) return;
    const int selected = list_->GetCurSel();
    list_->ResetContent();
    if (controller_)
        for (int i = 0; i < controller_->NumTracks(); ++i) list_->AddString(controller_->SubAnimName(i));
    list_->SetCurSel(selected);
}

void ArgBasedControlDlg::ShowSelection() {
    const int row = SelectedRow();
    // With no row or no controller, the name is emptied and the argument shown is 0.
    const bool none = row < 0 || !controller_;
    const int argument = none ? 0 : controller_->GetTrackArgument(row);
    if (nameEdit_) nameEdit_->SetText(none ? MSTR() : controller_->GetTrackName(row));
    if (argumentSpinner_) argumentSpinner_->SetValue(argument, FALSE);
    // When a spinner exists, the edit shows the spinner's value after SetValue, so both agree.
    if (argumentEdit_) argumentEdit_->SetText(std::to_wstring(argumentSpinner_ ? argumentSpinner_->GetIVal() : argument));
}

void ArgBasedControlDlg::SetActive() {
    const int row = SelectedRow();
    if (row < 0 || !controller_) return;
    controller_->SetActiveTrack(row);
    if (list_) list_->SetCurSel(row);
}

void ArgBasedControlDlg::OnCommand(IDialog&, int id, int code) {
    // Without a bound controller every command is ignored.
    if (!controller_) return;
    switch (id) {
    case IDC_TRACK_LIST:
        if (code == LBN_SELCHANGE) ShowSelection();
        else if (code == LBN_DBLCLK) SetActive();
        break;
    case IDC_SET_ACTIVE: SetActive(); break;
    case IDC_CLEAR_ACTIVE: controller_->SetActiveTrack(-1); break;
    case IDC_ADD:
        controller_->AppendNewTrack();
        if (list_) list_->SetCurSel(list_->GetCount() - 1);
        ShowSelection();
        break;
    case IDC_DEL: {
        const int row = SelectedRow();
        if (row < 0) break;
        controller_->RemoveTrack(row);
        // Keeps the same row selected when one remains there, otherwise the new last row; example:
        // deleting row 2 of 3 leaves 2 rows, so row 1 is selected.
        if (list_) list_->SetCurSel(row < list_->GetCount() ? row : list_->GetCount() - 1);
        ShowSelection();
        break;
    }
    case IDC_CLEAR: {
        const int count = controller_->NumTracks();
        // count is taken once because NumTracks shrinks with each removal, and index 0 is removed
        // each time, so 3 tracks take 3 calls.
        for (int i = 0; i < count; ++i) controller_->RemoveTrack(0);
        ShowSelection();
        break;
    }
    case IDC_NAME_EDIT:
        // Every keystroke as well as Enter renames the selected track.
        if (code == EN_CHANGE || code == EN_CUSTEDIT_ENTER) {
            const int row = SelectedRow();
            if (row < 0 || !nameEdit_) break;
            MSTR name = nameEdit_->GetText();
            if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
            controller_->SetTrackName(row, name);
        }
        break;
    case IDC_ARGUMENT_EDIT:
        // A number typed into the spinner's edit moves the spinner.
        if (code == EN_CUSTEDIT_ENTER && argumentSpinner_ && argumentEdit_) {
            try {
                // std::stoi throws on text that is not a number or is out of int range, and the
                // catch below keeps the spinner's value.
                argumentSpinner_->SetValue(std::stoi(argumentEdit_->GetText()), FALSE);
            } catch (const std::exception&) {
                // not a number: the spinner keeps its value
            }
            // Rewriting the edit from the spinner replaces rejected text, and forwarding to
            // OnSpinnerChange stores the value on the selected track as a spinner move would.
            argumentEdit_->SetText(std::to_wstring(argumentSpinner_->GetIVal()));
            if (dialog_) OnSpinnerChange(*dialog_, IDC_ARGUMENT_SPIN);
        }
        break;
    default: break;
    }
}

void ArgBasedControlDlg::OnSpinnerChange(IDialog&, int spinnerId) {
    if (spinnerId != IDC_ARGUMENT_SPIN || !controller_ || !argumentSpinner_) return;
    const int row = SelectedRow();
    if (row < 0) return;
    // Only the selected row's argument changes; with no selection a spinner move is not stored.
    controller_->SetTrackArgument(row, argumentSpinner_->GetIVal());
}

// ---- modal dialog ----

ArgBasedControlTrackDlg& ArgBasedControlTrackDlg::Instance() {
    static ArgBasedControlTrackDlg dialog;
    return dialog;
}

void ArgBasedControlTrackDlg::Run(IArgLinkCtrl* controller, Interface* ip) {
    // Drops any controller left from an earlier run, without deleting it, before binding the new
    // one.
    Release(FALSE);
    if (!ip) ip = GetCOREInterface();
    // Nothing opens without a module handle, an interface and a controller.
    if (!arglink::Module() || !ip || !controller) return;
    Edit(controller);
    ip_ = ip;
    // DialogBox blocks until the dialog closes, so ip_ is set only for that span.
    ip->GetUIServices().DialogBox(arglink::Module(), Template(IDD_TRACK_DIALOG, _M("ArgBased Controller")),
                                  ip->GetMAXHWnd(), *this);
    ip_ = nullptr;
    // Normally the dialog's destruction has dropped the controller already.
    Release(TRUE);
}

void ArgBasedControlTrackDlg::ControllerReferenceDropped() {
    if (!dialog_ || !Controller()) return;
    // Walks the controller's dependents; if nothing but the controller itself, plain reference
    // makers and editors remains, the dialog closes.
    CheckForNonListDlg check(Controller());
    Controller()->DoEnumDependents(&check);
    if (!check.found) dialog_->PostClose();
}

void ArgBasedControlTrackDlg::ControllerDeleted() {
    if (dialog_) dialog_->PostClose();
}

// ---- motion-panel rollup ----

ArgBasedControlMotionDlg::ArgBasedControlMotionDlg(IArgLinkCtrl* controller, Interface* ip) {
    // Falls back to the core interface; without any, the controller is still bound but no rollup
    // page is added.
    ip_ = ip ? ip : GetCOREInterface();
    Edit(controller);
    if (!ip_) return;
    MSTR title;
    controller->GetClassName(title);
    page_ = ip_->AddRollupPage(arglink::Module(), Template(IDD_MOTION_ROLLUP, MSTR()), *this, title, 0, 0,
                               ROLLUP_CAT_STANDARD);
}

ArgBasedControlMotionDlg::~ArgBasedControlMotionDlg() {
    // The page is deleted only while its dialog is still up.
    if (ip_ && page_ && dialog_) ip_->DeleteRollupPage(page_);
    Release(FALSE);
}

// ---- still-used check ----

int CheckForNonListDlg::proc(ReferenceMaker* rmaker) {
    // The controller itself, plain reference makers and editor objects are skipped; the first
    // other dependent sets found and stops the walk.
    if (rmaker == controller_ || rmaker->SuperClassID() == REF_MAKER_CLASS_ID ||
        rmaker->ClassID() == kEditorClassId)
        return DEP_ENUM_CONTINUE;
    found = true;
    return DEP_ENUM_HALT;
}
