#pragma once
// The argument manager: one per process. It holds the argument being animated
// (the current argument) and, for every argument, the time-slider position that
// belongs to it, so that switching arguments restores each one's slider time.
//
// TimeForArgument is the heart of evaluation: a track of the current argument is
// evaluated at the host time (which is recorded for that argument); a track of any
// other argument at the time remembered for it, 0 for an argument never seen.
//
// Every controller registers itself while it lives; when the last one goes the
// manager forgets everything (current argument -1, no remembered times).
#include <map>
#include <set>

#include "maxsdk/Reference.h"
#include "shared/IArgBasedManager.h"

class ArgLinkCtrl;

// The argument toolbar's side, told of every change of the current argument.
class IArgToolbar {
public:
    virtual ~IArgToolbar() = default;
    virtual void ShowArgument(int argument) = 0;
};

class ArgBasedManager : public ReferenceTarget, public IArgBasedManager {
public:
    // The single manager of the library.
    static ArgBasedManager& Get();

    int GetCurrentArgument() override { return current_; }
    // Records the slider time for the old argument, makes argument current, shows
    // it on the toolbar, validates every controller and moves the slider to the
    // new argument's remembered time.
    void SetCurrentArgument(int argument) override;
    TimeValue TimeForArgument(int argument, TimeValue t);

    void RegisterController(ArgLinkCtrl* controller);
    void UnregisterController(ArgLinkCtrl* controller);
    std::size_t NumControllers() const { return controllers_.size(); }
    // The remembered slider time of an argument; false when it has none. Reading it
    // records nothing (evaluation uses TimeForArgument).
    bool RememberedTime(int argument, TimeValue& t) const;

    // The toolbar that shows the current argument (null when none is up).
    void SetToolbar(IArgToolbar* toolbar) { toolbar_ = toolbar; }
    IArgToolbar* Toolbar() const { return toolbar_; }

    // The host sees the manager as a user-type controller class; it is a static
    // object of the library, so the host never deletes it.
    Class_ID ClassID() override;
    SClass_ID SuperClassID() override { return CTRL_USERTYPE_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = _M("ArgBased Manager"); }
    void DeleteThis() override {}
    void MaybeAutoDelete() override {}

private:
    ArgBasedManager() = default;
    void Reset();

    int current_ = -1;
    std::set<ArgLinkCtrl*> controllers_;
    std::map<int, TimeValue> times_;
    IArgToolbar* toolbar_ = nullptr;
};
