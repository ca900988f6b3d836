#pragma once
// The argument-keyed controller: one keyframe track (an ordinary host controller)
// per animation argument plus a static controller carrying the base value. The
// kinds (ControllerKinds.h) say how the parts combine into a value; this class
// keeps the tracks, the active track that receives edits, the references and the
// scene-file chunks.
//
// References: track controllers are references 0 ... N-1, the static controller is
// reference N. Sub-animatables: the N tracks, then the static controller at index N
// (named "static", although NumSubs is N).
//
// Invariant kept by Validate: when a track is active, its argument is the
// manager's current argument. Indices outside the track list are refused without
// touching the lists (getters answer null, -1, "" or false).
#include <memory>
#include <vector>

#include "maxsdk/Control.h"
#include "shared/IArgLinkCtrl.h"

class ArgBasedControlMotionDlg;

struct ArgTrackEntry {
    int argument = 0;
    WStr name = _M("Event");
};

class ArgLinkCtrl : public IArgLinkCtrl {
public:
    ArgLinkCtrl();
    ~ArgLinkCtrl() override;

    // ---- IArgLinkCtrl ----
    void GetStaticValue(void* value, GetSetMethod method) override;
    void SetDisabled(bool disabled) override;
    bool IsDisabled() override { return disabled_; }
    int NumTracks() override { return int(tracks_.size()); }
    Control* GetTrackController(int index) override;
    int AppendTrack(Control* controller) override;
    int AppendNewTrack() override;
    bool RemoveTrack(int index) override;
    int GetActiveTrack() override { return active_; }
    void SetActiveTrack(int index) override;
    WStr GetTrackName(int index) override;
    int GetTrackArgument(int index) override;
    bool SetTrackName(int index, const WStr& name) override;
    bool SetTrackArgument(int index, int argument) override;
    void ActivateCurrentArgument() override;
    bool RemoveCurrentArgument() override;

    // Stores a track's argument and nothing else (the caller validates).
    void StoreTrackArgument(int index, int argument) {
        if (ValidIndex(index)) entries_[std::size_t(index)].argument = argument;
    }
    // Clears an active track whose argument is no longer current, then tells the
    // dependents that the value and the track list may have changed.
    void Validate();
    // The label of a track in the editors: "->" for the active track (else three
    // spaces), the argument ("<a>: " when it is the current one, else "a: "), the name.
    MSTR TrackLabel(int index);

    // ---- host controller operations ----
    int NumSubs() override { return NumTracks(); }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    int SubNumToRefNum(int subNum) override { return subNum > NumTracks() ? -1 : subNum; }
    BOOL AssignController(Animatable* control, int subAnim) override;
    ParamDimension* GetParamDimension(int i) override;
    int NumRefs() override { return NumTracks() + 1; }
    RefTargetHandle GetReference(int i) override;
    BOOL IsLeaf() override { return FALSE; }
    Interval GetTimeRange(DWORD flags) override;

    BOOL GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) override;
    void CopyKeysFromTime(TimeValue src, TimeValue dst, DWORD flags) override;
    void DeleteKeyAtTime(TimeValue t) override;
    BOOL IsKeyAtTime(TimeValue t, DWORD flags) override;
    int GetKeyTimes(std::vector<TimeValue>& times, Interval range, DWORD flags) override;
    int GetKeySelState(std::vector<bool>& sel, Interval range, DWORD flags) override;
    void DeleteKeys(DWORD flags) override;
    void SelectKeys(const Interval& range, DWORD flags) override;
    BOOL IsKeySelected(int index) override;
    void CloneSelectedKeys(BOOL offset) override;
    void AddNewKey(TimeValue t, DWORD flags) override;
    void NotifyForeground(TimeValue t) override;
    BOOL IsKeyable() override;
    int EnumIKParams(IKEnumCallback& callback) override;
    BOOL CompDeriv(TimeValue t, Matrix3& ptm, IKDeriv& derivs, DWORD flags) override;

    void CommitValue(TimeValue t) override;
    void RestoreValue(TimeValue t) override;
    void MouseCycleStarted(TimeValue t) override;
    void MouseCycleCompleted(TimeValue t) override;

    int TrackParamsType() override { return TRACKPARAMS_WHOLE; }
    void EditTrackParams(TimeValue t, ParamDimension* dim, const MCHAR* title, HWND hParent, IObjParam* ip,
                         DWORD flags) override;
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev = nullptr) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next = nullptr) override;
    ArgBasedControlMotionDlg* MotionEditor() { return editor_.get(); }

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    // The largest track count a stored controller may declare; more is a damaged file.
    static constexpr int kMaxStoredTracks = 1 << 20;

protected:
    void SetReference(int i, RefTargetHandle rtarg) override;

    // ---- for the kinds ----
    Control* StaticController() { return static_; }
    // The time at which track i is evaluated when the host evaluates at t.
    TimeValue TrackTime(int i, TimeValue t);
    // The track that an edit of the value goes to: the active one while enabled, a
    // track is active and the host is animating; otherwise -1, the static controller.
    int EditTarget();
    // Evaluates parts relative onto value: the static controller (at time 0) when
    // withStatic, then the tracks first ... last-1, each at its evaluation time.
    void EvaluateParts(TimeValue t, void* value, Interval& valid, bool withStatic, int first, int last);
    // The parts evaluated before and after an edit target (Evaluation order), onto
    // the two accumulators: before = static and the tracks below the target;
    // after = the tracks above it. For the static target, before is empty and
    // after holds every track while enabled.
    void EvaluateAround(int target, TimeValue t, void* before, void* after);
    // Stores value into the target part: a track at t, the static controller at
    // staticTime.
    void StoreEdit(int target, TimeValue t, TimeValue staticTime, void* value, int commit, GetSetMethod method);
    // Tells dependents that an edit changed the value.
    void NotifyValueEdited();
    // Makes a fresh static controller of the kind the first reference of a new
    // controller (used by constructors when not loading).
    void InstallStatic(Control* c) { ReplaceReference(NumTracks(), c); }
    // Gives the clone's lists the same length as this one's (no references yet).
    void ResizeTracks(int n);

private:
    bool ValidIndex(int i) const { return i >= 0 && i < int(tracks_.size()); }
    bool ForwardKeys() { return !disabled_ && ValidIndex(active_) && tracks_[std::size_t(active_)]; }
    Control* ActiveTrackController() { return ForwardKeys() ? tracks_[std::size_t(active_)] : nullptr; }
    void NotifyStructure();
    void RemoveAt(int index);

    Control* static_ = nullptr;
    bool disabled_ = false;
    std::vector<Control*> tracks_;
    std::vector<ArgTrackEntry> entries_;
    int active_ = -1;
    std::unique_ptr<ArgBasedControlMotionDlg> editor_;
};
