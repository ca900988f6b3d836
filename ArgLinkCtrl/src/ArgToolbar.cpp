/*
 * Builds the docked argument toolbar and the utility plug-in object that owns it. The constructor
 * creates the frame window, its toolbar and three items (a label, an edit and a spinner) but
 * leaves them unset. The first WM_WINDOWPOSCHANGING that ProcessMessage sees calls Bind, which
 * labels the items, links the spinner to the edit and docks the frame. After that, each spinner
 * change is written into the edit and made the manager's current argument, while ShowArgument
 * updates the display without notifying. ArgBasedGUP::Start replaces the toolbar and registers it
 * with the manager, and Shutdown unregisters and destroys it.
 */
#include "ArgToolbar.h"

#include "ArgLinkIds.h"

using namespace arglink;

namespace {

constexpr DWORD kToolbarContent = 1; // a toolbar frame
constexpr DWORD kToolbarPosition = 83;
constexpr int kDockTop = 2;

ToolItem Item(int type, int id, int width, int height, const MCHAR* windowClass) {
    ToolItem item;
    item.type = type;
    item.id = id;
    item.width = width;
    item.height = height;
    item.windowClass = windowClass;
    return item;
}

} // namespace

CUIArgToolbar::CUIArgToolbar(Interface& ip) : ip_(ip) {
    IUIServices& ui = ip_.GetUIServices();
    frameWindow_ = ui.CreateCUIFrameWindow(ip_.GetMAXHWnd(), _M("ArgBased Toolbar"), 0, 0, 250, 100);
    frame_ = ui.GetICUIFrame(frameWindow_);
    // Without a frame interface or a toolbar the object stays partly built: setUp_ stays false,
    // and FrameAlive or the toolbar_ check keeps ProcessMessage from acting.
    if (!frame_) return;
    frame_->SetContentType(kToolbarContent);
    frame_->SetPosType(kToolbarPosition);
    toolbar_ = ui.CreateCustToolbar(frameWindow_, 250, 100);
    if (!toolbar_) return;
    toolbar_->LinkToCUIFrame(frameWindow_, this);
    toolbar_->AddTool(Item(CTB_STATUS, ID_TOOLBAR_LABEL, 70, 16, _M("")));
    toolbar_->AddTool(Item(CTB_OTHER, ID_TOOLBAR_EDIT, 50, 16, _M("CustEdit")));
    toolbar_->AddTool(Item(CTB_OTHER, ID_TOOLBAR_SPINNER, 16, 16, _M("SpinnerControl")));
}

// True only while the host still maps frameWindow_ to the same frame interface captured at
// construction, so a frame the host closed counts as gone.
bool CUIArgToolbar::FrameAlive() {
    // The in-memory host closes frames when its scene is reset.
    return frameWindow_ && ip_.GetUIServices().GetICUIFrame(frameWindow_) == frame_ && frame_;
}

void CUIArgToolbar::Bind() {
    setUp_ = true;
    if (IDialogItem* label = toolbar_->GetItem(ID_TOOLBAR_LABEL)) label->SetText(_M("Argument"));
    spinner_ = toolbar_->GetISpinner(ID_TOOLBAR_SPINNER);
    if (spinner_) {
        spinner_->LinkToEdit(ID_TOOLBAR_EDIT);
        spinner_->SetLimits(-1, 999999999, TRUE);
        spinner_->SetValue(-1, FALSE);
    }
    if (ICustEdit* edit = toolbar_->GetICustEdit(ID_TOOLBAR_EDIT)) edit->SetText(_M("-1"));
    IUIServices& ui = ip_.GetUIServices();
    ui.DockCUIWindow(frameWindow_, kDockTop);
    ui.RecalcLayout();
}

int CUIArgToolbar::ProcessMessage(UINT message, UINT_PTR wParam, LPARAM) {
    if (!FrameAlive() || !toolbar_) return FALSE;
    if (message == WM_WINDOWPOSCHANGING) {
        // Controls are bound lazily, once, on the first layout message.
        if (!setUp_) Bind();
        return FALSE;
    }
    if (message == CC_SPINNER_CHANGE && wParam == UINT_PTR(ID_TOOLBAR_SPINNER) && spinner_) {
        const int argument = spinner_->GetIVal();
        // The edit is refreshed from the spinner first, then the manager makes the value current.
        if (ICustEdit* edit = toolbar_->GetICustEdit(ID_TOOLBAR_EDIT)) edit->SetText(std::to_wstring(argument));
        ArgBasedManager::Get().SetCurrentArgument(argument);
        return TRUE;
    }
    return FALSE;
}

void CUIArgToolbar::ShowArgument(int argument) {
    if (!setUp_ || !spinner_ || !FrameAlive()) return;
    spinner_->SetValue(argument, FALSE);
    // The edit shows what the spinner holds after SetValue, not the raw argument passed in, so the
    // two always agree.
    if (ICustEdit* edit = toolbar_->GetICustEdit(ID_TOOLBAR_EDIT)) edit->SetText(std::to_wstring(spinner_->GetIVal()));
}

// ---- utility plug-in ----

ArgBasedGUP& ArgBasedGUP::Instance() {
    static ArgBasedGUP gup;
    return gup;
}

DWORD ArgBasedGUP::Start() {
    Interface* ip = Max();
    if (!ip) return GUPRESULT_NOKEEP;
    ArgBasedManager& manager = ArgBasedManager::Get();
    // The manager is cleared before the assignment below destroys the old toolbar, so it never
    // keeps a pointer to a freed toolbar.
    if (manager.Toolbar() == toolbar_.get()) manager.SetToolbar(nullptr);
    toolbar_ = std::make_unique<CUIArgToolbar>(*ip);
    manager.SetToolbar(toolbar_.get());
    return GUPRESULT_KEEP;
}

void ArgBasedGUP::Shutdown() {
    ArgBasedManager& manager = ArgBasedManager::Get();
    if (manager.Toolbar() == toolbar_.get()) manager.SetToolbar(nullptr);
    toolbar_.reset();
}
