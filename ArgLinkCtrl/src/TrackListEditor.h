#pragma once
// The track-list editor of a controller, in two forms with the same controls: the
// modal dialog the track view opens (one for the library) and the rollup of the
// motion panel (one per controller being edited, owned by it).
//
// The list shows every track's label (active mark, argument, name). "Set Active"
// (or a double-click) makes the selected track active, which makes its argument
// current for every controller; "Clear Active", "Add", "Del" and "Clear" edit the
// track list; the name edit and the argument spinner edit the selected track.
// The editor references the controller and refills the list whenever the
// controller reports a change.
#include "maxsdk/Interface.h"
#include "maxsdk/Reference.h"
#include "shared/IArgLinkCtrl.h"

class ArgBasedControlDlg : public ReferenceMaker, public DialogHandler {
public:
    ~ArgBasedControlDlg() override;

    Class_ID ClassID() override;
    void GetClassName(MSTR& s) override { s = _M("ReferenceMaker"); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                               BOOL propagate) override;

    void OnInit(IDialog& dlg, LPARAM param) override;
    void OnCommand(IDialog& dlg, int id, int code) override;
    void OnSpinnerChange(IDialog& dlg, int spinnerId) override;
    void OnDestroy(IDialog& dlg) override;

    IArgLinkCtrl* Controller() { return controller_; }
    // The controls of resources 101 and 102.
    static DialogTemplate Template(int resourceId, const MSTR& caption);

protected:
    void SetReference(int i, RefTargetHandle rtarg) override;
    void Edit(IArgLinkCtrl* controller);
    // Drops the controller; the modal form lets it go when nothing else holds it.
    void Release(BOOL deleteUnused);
    virtual void ControllerReferenceDropped() {}
    virtual void ControllerDeleted() {}
    virtual BOOL DeletesUnusedController() = 0;
    IDialog* dialog_ = nullptr;
    Interface* ip_ = nullptr;

private:
    void FillList();
    void ShowSelection();
    int SelectedRow();
    void SetActive();

    IArgLinkCtrl* controller_ = nullptr;
    IDialogItem* list_ = nullptr;
    ICustEdit* nameEdit_ = nullptr;
    ICustEdit* argumentEdit_ = nullptr;
    ISpinnerControl* argumentSpinner_ = nullptr;
};

// The modal dialog "ArgBased Controller" (resource 101). It closes by itself when
// the controller is no longer used by anything but editors and plain makers.
class ArgBasedControlTrackDlg : public ArgBasedControlDlg {
public:
    static ArgBasedControlTrackDlg& Instance();
    // Edits the controller in the modal dialog; needs the library's module handle.
    void Run(IArgLinkCtrl* controller, Interface* ip);
    void OnClose(IDialog& dlg) override { dlg.End(1); }

protected:
    void ControllerReferenceDropped() override;
    void ControllerDeleted() override;
    BOOL DeletesUnusedController() override { return TRUE; }
};

// The motion-panel rollup (resource 102), titled with the controller's class name.
class ArgBasedControlMotionDlg : public ArgBasedControlDlg {
public:
    ArgBasedControlMotionDlg(IArgLinkCtrl* controller, Interface* ip);
    ~ArgBasedControlMotionDlg() override;
    HWND Page() const { return page_; }

protected:
    // The controller owns this editor: releasing must never delete it from here.
    BOOL DeletesUnusedController() override { return FALSE; }

private:
    HWND page_ = nullptr;
};

// Looks for a dependent of the controller other than itself, plain reference
// makers and track-list editors: something that still uses the controller.
class CheckForNonListDlg : public DependentEnumProc {
public:
    explicit CheckForNonListDlg(ReferenceTarget* controller) : controller_(controller) {}
    int proc(ReferenceMaker* rmaker) override;
    bool found = false;

private:
    ReferenceTarget* controller_;
};
