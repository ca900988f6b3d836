#pragma once
// The argument toolbar and the global utility plug-in that installs it when the
// host starts. The toolbar is a docked frame with the label "Argument" and an
// integer spinner (-1 ... 999999999) showing the manager's current argument;
// moving the spinner makes that argument current, which moves the time slider to
// the argument's remembered time.
#include <memory>

#include "ArgBasedManager.h"
#include "maxsdk/Interface.h"
#include "maxsdk/PluginBases.h"

class CUIArgToolbar : public CUIFrameMsgHandler, public IArgToolbar {
public:
    // Creates the frame "ArgBased Toolbar" with its toolbar and items; the controls
    // are bound on the frame's first layout.
    explicit CUIArgToolbar(Interface& ip);
    int ProcessMessage(UINT message, UINT_PTR wParam, LPARAM lParam) override;
    // Shows the argument without notifying; nothing before the controls are bound
    // or after the host closed the frame.
    void ShowArgument(int argument) override;

private:
    bool FrameAlive();
    void Bind();

    Interface& ip_;
    HWND frameWindow_ = nullptr;
    ICUIFrame* frame_ = nullptr;
    ICustToolbar* toolbar_ = nullptr;
    ISpinnerControl* spinner_ = nullptr;
    bool setUp_ = false;
};

// The single utility object of the library: Start installs the toolbar and keeps
// the plug-in loaded; Stop does nothing.
class ArgBasedGUP : public GUP {
public:
    static ArgBasedGUP& Instance();
    DWORD Start() override;
    void Stop() override {}
    void DeleteThis() override {} // a static object of the library
    CUIArgToolbar* Toolbar() { return toolbar_.get(); }
    // Removes the toolbar from the manager and forgets it (library unload).
    void Shutdown();

private:
    std::unique_ptr<CUIArgToolbar> toolbar_;
};
