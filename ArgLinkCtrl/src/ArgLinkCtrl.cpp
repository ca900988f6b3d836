/*
 * Implements the argument-keyed controller as parallel lists of track controllers and their
 * argument/name entries, plus a static controller, all exposed to the host as references and
 * sub-animatables. Each instance is registered with the process-wide ArgBasedManager while it
 * lives. SetActiveTrack makes the active track's argument current there, and TrackTime asks the
 * manager at what time each track is evaluated. Validate keeps the active track in step with that
 * argument and notifies dependents. Key operations and edit cycles reach only the active track.
 */
#include "ArgLinkCtrl.h"

#include <algorithm>

#include "ArgBasedManager.h"
#include "ArgLinkIds.h"
#include "TrackListEditor.h"

namespace {

ArgBasedManager& Manager() { return ArgBasedManager::Get(); }

// True when target is maker or references it, directly or through others: taking
// it as a part would make evaluation run in a circle.
bool ReachesMaker(ReferenceTarget* target, ReferenceMaker* maker) {
    // Depth-first walk over every reachable reference; the seen list stops shared or circular
    // references from being revisited, and null slots are skipped. Example: a track whose first
    // reference is this controller returns true on the second step.
    std::vector<ReferenceMaker*> pending{target};
    std::vector<ReferenceMaker*> seen;
    while (!pending.empty()) {
        ReferenceMaker* m = pending.back();
        pending.pop_back();
        if (!m || std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
        if (m == maker) return true;
        seen.push_back(m);
        for (int i = 0; i < m->NumRefs(); ++i) pending.push_back(m->GetReference(i));
    }
    return false;
}

} // namespace

ArgLinkCtrl::ArgLinkCtrl() { Manager().RegisterController(this); }

// The motion editor goes first; unregistering the last live controller then makes the manager
// reset, dropping the current argument and every remembered time.
ArgLinkCtrl::~ArgLinkCtrl() {
    editor_.reset();
    Manager().UnregisterController(this);
}

// ---- tracks ----

void ArgLinkCtrl::GetStaticValue(void* value, GetSetMethod method) {
    Interval valid; // empty: the caller wants the value, not its extent
    if (static_) static_->GetValue(0, value, valid, method);
}

void ArgLinkCtrl::SetDisabled(bool disabled) {
    if (disabled_ == disabled) return;
    disabled_ = disabled;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

Control* ArgLinkCtrl::GetTrackController(int index) {
    return ValidIndex(index) ? tracks_[std::size_t(index)] : nullptr;
}

int ArgLinkCtrl::AppendTrack(Control* controller) {
    // A controller of another value type would be evaluated into the wrong kind
    // of value, so it is refused like a missing one.
    if (!controller || controller->SuperClassID() != SuperClassID() || ReachesMaker(controller, this)) return -1;
    // Both lists grow before the reference is set, so NumTracks already counts the new slot and
    // ReplaceReference(index) lands in a track slot rather than being taken as the static
    // reference. The static controller's reference number moves up by one.
    tracks_.push_back(nullptr);
    entries_.emplace_back();
    const int index = NumTracks() - 1;
    ReplaceReference(index, controller);
    // The new track becomes active, so its argument (0 for a fresh entry) becomes the manager's
    // current argument.
    SetActiveTrack(index);
    return index;
}

int ArgLinkCtrl::AppendNewTrack() {
    Control* c = CreateDefaultTrackController();
    int index = AppendTrack(c);
    if (index < 0 && c) c->DeleteMe();
    return index;
}

// Callers pass a valid index. The reference is released while the index still names the track;
// erasing then moves every later track, and the static controller, down one reference number.
void ArgLinkCtrl::RemoveAt(int index) {
    ReplaceReference(index, nullptr);
    tracks_.erase(tracks_.begin() + index);
    entries_.erase(entries_.begin() + index);
}

bool ArgLinkCtrl::RemoveTrack(int index) {
    if (!ValidIndex(index)) return false;
    RemoveAt(index);
    // Example: with active 3, removing track 1 makes track 2 active (the same track), which
    // re-sends its argument to the manager.
    if (index < active_) SetActiveTrack(active_ - 1);
    else if (index == active_) SetActiveTrack(-1);
    Validate();
    return true;
}

void ArgLinkCtrl::SetActiveTrack(int index) {
    // An index past the end names no track: the call is ignored rather than
    // keeping an index that later edits would follow out of the lists.
    if (index >= NumTracks()) return;
    active_ = index < 0 ? -1 : index;
    // The manager validates every registered controller, this one included; active_ is already
    // set, so that pass keeps it.
    if (active_ >= 0) Manager().SetCurrentArgument(entries_[std::size_t(active_)].argument);
    Validate();
}

WStr ArgLinkCtrl::GetTrackName(int index) { return ValidIndex(index) ? entries_[std::size_t(index)].name : WStr(); }

int ArgLinkCtrl::GetTrackArgument(int index) {
    return ValidIndex(index) ? entries_[std::size_t(index)].argument : -1;
}

bool ArgLinkCtrl::SetTrackName(int index, const WStr& name) {
    if (!ValidIndex(index)) return false;
    entries_[std::size_t(index)].name = name;
    Validate();
    return true;
}

bool ArgLinkCtrl::SetTrackArgument(int index, int argument) {
    if (!ValidIndex(index)) return false;
    entries_[std::size_t(index)].argument = argument;
    // The current argument follows the active track's new argument, so the track stays active.
    if (index == active_) Manager().SetCurrentArgument(argument);
    Validate();
    return true;
}

void ArgLinkCtrl::ActivateCurrentArgument() {
    active_ = -1;
    // The first track carrying the current argument becomes active; current 4 with arguments [2,
    // 4, 4] gives active 1. With no match the current argument becomes -1, clearing other
    // controllers' active tracks whose argument is not -1.
    const int current = Manager().GetCurrentArgument();
    for (int i = 0; i < NumTracks(); ++i) {
        if (entries_[std::size_t(i)].argument == current) {
            active_ = i;
            break;
        }
    }
    Manager().SetCurrentArgument(active_ >= 0 ? current : -1);
    Validate();
}

bool ArgLinkCtrl::RemoveCurrentArgument() {
    const int current = Manager().GetCurrentArgument();
    int found = -1;
    for (int i = 0; i < NumTracks() && found < 0; ++i)
        if (entries_[std::size_t(i)].argument == current) found = i;
    if (found < 0) return false;
    RemoveAt(found);
    // The active index follows its track; when the removed track was the active
    // one the index names the next track, which validation keeps only when it
    // carries the current argument, and nothing when the last track went.
    if (active_ > found) --active_;
    if (active_ >= NumTracks()) active_ = -1;
    Validate();
    return true;
}

void ArgLinkCtrl::Validate() {
    // ValidIndex is checked because active_ may be stale after list changes. Clearing goes through
    // SetActiveTrack(-1), whose inner Validate finds active_ -1 and only notifies, so dependents
    // then receive both messages twice. Messages go out even when nothing changed.
    if (active_ != -1 &&
        (!ValidIndex(active_) || entries_[std::size_t(active_)].argument != Manager().GetCurrentArgument()))
        SetActiveTrack(-1);
    NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

MSTR ArgLinkCtrl::TrackLabel(int index) {
    if (!ValidIndex(index)) return MSTR();
    const ArgTrackEntry& e = entries_[std::size_t(index)];
    // Example: the active track with argument 4, while 4 is current, named Walk gives "-><4>:
    // Walk"; an inactive track with argument 2 gives "   2: Walk".
    MSTR label = index == active_ ? _M("->") : _M("   ");
    const MSTR number = std::to_wstring(e.argument);
    label += e.argument == Manager().GetCurrentArgument() ? _M("<") + number + _M(">: ") : number + _M(": ");
    return label + e.name;
}

void ArgLinkCtrl::NotifyStructure() {
    NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
    NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// ---- references and sub-animatables ----

Animatable* ArgLinkCtrl::SubAnim(int i) {
    if (ValidIndex(i)) return tracks_[std::size_t(i)];
    // Index N answers the static controller although NumSubs reports only the N tracks; anything
    // beyond answers null.
    return i == NumTracks() ? static_ : nullptr;
}

MSTR ArgLinkCtrl::SubAnimName(int i) {
    if (ValidIndex(i)) return tracks_[std::size_t(i)] ? TrackLabel(i) : MSTR();
    return i == NumTracks() ? MSTR(_M("static")) : MSTR();
}

BOOL ArgLinkCtrl::AssignController(Animatable* control, int subAnim) {
    // subAnim N replaces the static controller. A null control clears the part; one of another
    // superclass, or one that reaches back to this controller, is refused with FALSE and nothing
    // changes.
    if (subAnim < 0 || subAnim > NumTracks()) return FALSE;
    auto* c = static_cast<Control*>(control);
    if (c && (c->SuperClassID() != SuperClassID() || ReachesMaker(c, this))) return FALSE;
    ReplaceReference(SubNumToRefNum(subAnim), c);
    NotifyStructure();
    return TRUE;
}

ParamDimension* ArgLinkCtrl::GetParamDimension(int) {
    // The driven parameter's owner answers with its dimension; tracks are shown
    // in the parameter's units.
    ParamDimension* dim = defaultDim();
    // The address of dim travels as the PartID so a dependent can overwrite it; a dependent that
    // writes null falls back to the default.
    NotifyDependents(FOREVER, PartID(&dim), REFMSG_GET_PARAM_DIM, NOTIFY_ALL, FALSE);
    return dim ? dim : defaultDim();
}

RefTargetHandle ArgLinkCtrl::GetReference(int i) {
    if (ValidIndex(i)) return tracks_[std::size_t(i)];
    return i >= NumTracks() ? static_ : nullptr;
}

void ArgLinkCtrl::SetReference(int i, RefTargetHandle rtarg) {
    // A part of another value type (a damaged scene file) is not kept: evaluating
    // it would write a value of the wrong size.
    auto* c = rtarg && rtarg->SuperClassID() == SuperClassID() ? static_cast<Control*>(rtarg) : nullptr;
    // Index N is the static slot and out-of-range indices are ignored; the lists are never resized
    // here.
    if (i == NumTracks()) static_ = c;
    else if (ValidIndex(i)) tracks_[std::size_t(i)] = c;
}

Interval ArgLinkCtrl::GetTimeRange(DWORD flags) {
    Interval range; // empty
    for (int i = 0; i < NumTracks(); ++i) {
        Control* c = tracks_[std::size_t(i)];
        Interval r = c ? c->GetTimeRange(flags) : Interval();
        // Track 0's range is taken as is, even when empty, and later non-empty ranges widen it:
        // [0,100] and [50,200] give [0,200]; an empty track 0 then [10,20] gives [10,20]; no
        // tracks give an empty interval.
        if (i == 0) {
            range = r;
        } else if (!r.Empty()) {
            if (range.Empty()) {
                range = r;
            } else {
                range += r.Start();
                range += r.End();
            }
        }
    }
    return range;
}

// ---- key operations, forwarded to the active track ----

BOOL ArgLinkCtrl::GetNextKeyTime(TimeValue t, DWORD flags, TimeValue& nt) {
    // Each key operation below reaches the active track only while the controller is enabled and
    // that slot holds a controller; otherwise it does nothing and answers FALSE or 0.
    Control* c = ActiveTrackController();
    return c ? c->GetNextKeyTime(t, flags, nt) : FALSE;
}
void ArgLinkCtrl::CopyKeysFromTime(TimeValue src, TimeValue dst, DWORD flags) {
    if (Control* c = ActiveTrackController()) c->CopyKeysFromTime(src, dst, flags);
}
void ArgLinkCtrl::DeleteKeyAtTime(TimeValue t) {
    if (Control* c = ActiveTrackController()) c->DeleteKeyAtTime(t);
}
BOOL ArgLinkCtrl::IsKeyAtTime(TimeValue t, DWORD flags) {
    Control* c = ActiveTrackController();
    return c ? c->IsKeyAtTime(t, flags) : FALSE;
}
int ArgLinkCtrl::GetKeyTimes(std::vector<TimeValue>& times, Interval range, DWORD flags) {
    Control* c = ActiveTrackController();
    return c ? c->GetKeyTimes(times, range, flags) : 0;
}
int ArgLinkCtrl::GetKeySelState(std::vector<bool>& sel, Interval range, DWORD flags) {
    Control* c = ActiveTrackController();
    return c ? c->GetKeySelState(sel, range, flags) : 0;
}
void ArgLinkCtrl::DeleteKeys(DWORD flags) {
    if (Control* c = ActiveTrackController()) c->DeleteKeys(flags);
}
void ArgLinkCtrl::SelectKeys(const Interval& range, DWORD flags) {
    if (Control* c = ActiveTrackController()) c->SelectKeys(range, flags);
}
BOOL ArgLinkCtrl::IsKeySelected(int index) {
    Control* c = ActiveTrackController();
    return c ? c->IsKeySelected(index) : FALSE;
}
void ArgLinkCtrl::CloneSelectedKeys(BOOL offset) {
    if (Control* c = ActiveTrackController()) c->CloneSelectedKeys(offset);
}
void ArgLinkCtrl::AddNewKey(TimeValue t, DWORD flags) {
    if (Control* c = ActiveTrackController()) c->AddNewKey(t, flags);
}
void ArgLinkCtrl::NotifyForeground(TimeValue t) {
    if (Control* c = ActiveTrackController()) c->NotifyForeground(t);
}
BOOL ArgLinkCtrl::IsKeyable() {
    Control* c = ActiveTrackController();
    return c ? c->IsKeyable() : FALSE;
}
int ArgLinkCtrl::EnumIKParams(IKEnumCallback& callback) {
    Control* c = ActiveTrackController();
    return c ? c->EnumIKParams(callback) : 0;
}
BOOL ArgLinkCtrl::CompDeriv(TimeValue t, Matrix3& ptm, IKDeriv& derivs, DWORD flags) {
    Control* c = ActiveTrackController();
    return c ? c->CompDeriv(t, ptm, derivs, flags) : FALSE;
}

// ---- edit cycles: the static controller at time 0, the active track at t ----

void ArgLinkCtrl::CommitValue(TimeValue t) {
    // The active track joins the cycle only while key forwarding allows it, so a disabled
    // controller edits the static part alone.
    if (static_) static_->CommitValue(0);
    if (Control* c = ActiveTrackController()) c->CommitValue(t);
}
void ArgLinkCtrl::RestoreValue(TimeValue t) {
    if (static_) static_->RestoreValue(0);
    if (Control* c = ActiveTrackController()) c->RestoreValue(t);
}
void ArgLinkCtrl::MouseCycleStarted(TimeValue t) {
    Control::MouseCycleStarted(t);
    if (static_) static_->MouseCycleStarted(0);
    if (Control* c = ActiveTrackController()) c->MouseCycleStarted(t);
}
void ArgLinkCtrl::MouseCycleCompleted(TimeValue t) {
    Control::MouseCycleCompleted(t);
    if (static_) static_->MouseCycleCompleted(0);
    if (Control* c = ActiveTrackController()) c->MouseCycleCompleted(t);
}

// ---- editors ----

void ArgLinkCtrl::EditTrackParams(TimeValue, ParamDimension*, const MCHAR*, HWND, IObjParam* ip, DWORD) {
    // The dialog may release the last reference to this controller when it closes
    // (the controller left the scene meanwhile): nothing may follow this call.
    ArgBasedControlTrackDlg::Instance().Run(this, ip);
}

void ArgLinkCtrl::BeginEditParams(IObjParam* ip, ULONG, Animatable*) {
    // Resetting first destroys any old dialog before the new one is built, so two motion editors
    // for this controller never exist at once.
    editor_.reset();
    editor_ = std::make_unique<ArgBasedControlMotionDlg>(this, ip);
}

void ArgLinkCtrl::EndEditParams(IObjParam*, ULONG, Animatable*) { editor_.reset(); }

// ---- evaluation helpers for the kinds ----

TimeValue ArgLinkCtrl::TrackTime(int i, TimeValue t) {
    // i is not checked; callers pass valid track indices. For a track of the current argument this
    // also records t in the manager as that argument's time.
    return Manager().TimeForArgument(entries_[std::size_t(i)].argument, t);
}

int ArgLinkCtrl::EditTarget() {
    return !disabled_ && ValidIndex(active_) && tracks_[std::size_t(active_)] && Animating() ? active_ : -1;
}

void ArgLinkCtrl::EvaluateParts(TimeValue t, void* value, Interval& valid, bool withStatic, int first, int last) {
    if (withStatic && static_) {
        // The static part gets its own interval, so valid is narrowed by the tracks only; each
        // part is applied relative onto the value accumulated so far.
        Interval local;
        static_->GetValue(0, value, local, CTRL_RELATIVE);
    }
    for (int i = first; i < last; ++i)
        if (Control* c = tracks_[std::size_t(i)]) c->GetValue(TrackTime(i, t), value, valid, CTRL_RELATIVE);
}

void ArgLinkCtrl::EvaluateAround(int target, TimeValue t, void* before, void* after) {
    Interval valid;
    // Example with three tracks: target 1 gives before = static then track 0, and after = track 2.
    // Target -1 leaves before untouched.
    if (target >= 0) {
        EvaluateParts(t, before, valid, true, 0, target);
        EvaluateParts(t, after, valid, false, target + 1, NumTracks());
    } else if (!disabled_) {
        // A disabled controller evaluates to its static value alone, so an edit
        // then has no track contribution to remove.
        EvaluateParts(t, after, valid, false, 0, NumTracks());
    }
}

void ArgLinkCtrl::StoreEdit(int target, TimeValue t, TimeValue staticTime, void* value, int commit,
                            GetSetMethod method) {
    if (target >= 0) {
        if (Control* c = tracks_[std::size_t(target)]) c->SetValue(t, value, commit, method);
    } else if (static_) {
        static_->SetValue(staticTime, value, commit, method);
    }
}

void ArgLinkCtrl::NotifyValueEdited() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CONTROLREF_CHANGE);
}

void ArgLinkCtrl::ResizeTracks(int n) {
    // References above n are released from the top down while their indices are still valid;
    // growing adds null tracks with default entries (argument 0, name Event).
    for (int i = NumTracks() - 1; i >= n; --i)
        if (tracks_[std::size_t(i)]) ReplaceReference(i, nullptr);
    tracks_.resize(std::size_t(n), nullptr);
    entries_.resize(std::size_t(n));
}

// ---- scene files ----

IOResult ArgLinkCtrl::Save(ISave* isave) {
    // One 4-byte count chunk, then per track an argument chunk and a name chunk. An empty name
    // gets its own chunk so Load clears the default name. The first failing write is returned.
    ULONG written = 0;
    const int count = NumTracks();
    isave->BeginChunk(arglink::kChunkCount);
    IOResult r = isave->Write(&count, 4, &written);
    isave->EndChunk();
    for (const ArgTrackEntry& e : entries_) {
        if (r != IO_OK) return r;
        isave->BeginChunk(arglink::kChunkArgument);
        r = isave->Write(&e.argument, 4, &written);
        isave->EndChunk();
        if (r != IO_OK) return r;
        if (e.name.empty()) {
            isave->BeginChunk(arglink::kChunkEmptyName);
        } else {
            isave->BeginChunk(arglink::kChunkName);
            r = isave->WriteWString(e.name);
        }
        isave->EndChunk();
    }
    return r;
}

IOResult ArgLinkCtrl::Load(ILoad* iload) {
    // Names and arguments fill the tracks in order, each by its own counter;
    // chunks beyond the declared count (or before it) are read and dropped.
    std::size_t nameIndex = 0, argumentIndex = 0;
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        IOResult res = IO_OK;
        ULONG read = 0;
        switch (iload->CurChunkID()) {
        case arglink::kChunkCount: {
            int count = 0;
            res = iload->Read(&count, 4, &read);
            // A negative count, or one above kMaxStoredTracks, fails the load before any resize.
            if (res == IO_OK && (count < 0 || count > kMaxStoredTracks)) res = IO_ERROR;
            if (res == IO_OK) ResizeTracks(count);
            break;
        }
        case arglink::kChunkName: {
            MSTR name;
            res = iload->ReadWStringChunk(name);
            if (res == IO_OK && nameIndex < entries_.size()) entries_[nameIndex].name = name;
            ++nameIndex;
            break;
        }
        case arglink::kChunkEmptyName:
            // Stored for an empty name: the entry's default "Event" must not come back.
            if (nameIndex < entries_.size()) entries_[nameIndex].name.clear();
            ++nameIndex;
            break;
        case arglink::kChunkArgument: {
            int argument = 0;
            res = iload->Read(&argument, 4, &read);
            if (res == IO_OK && argumentIndex < entries_.size()) entries_[argumentIndex].argument = argument;
            ++argumentIndex;
            break;
        }
        default: break;
        }
        iload->CloseChunk();
        if (res != IO_OK) return res;
    }
    // The active track and the disabled state are not stored, so a loaded controller starts
    // enabled with no active track.
    active_ = -1;
    disabled_ = false;
    // Running out of chunks (IO_END) is the normal end; any other result is passed on.
    return r == IO_END ? IO_OK : r;
}

RefTargetHandle ArgLinkCtrl::Clone(RemapDir& remap) {
    auto* c = static_cast<ArgLinkCtrl*>(CreateSameKind());
    if (!c) return nullptr;
    // Sizing the clone's lists first lets ReplaceReference(i) land in track slots, and lets
    // NumTracks() address the clone's static slot.
    c->ResizeTracks(NumTracks());
    for (int i = 0; i < NumTracks(); ++i) {
        c->ReplaceReference(i, remap.CloneRef(tracks_[std::size_t(i)]));
        c->entries_[std::size_t(i)] = entries_[std::size_t(i)];
    }
    c->ReplaceReference(NumTracks(), remap.CloneRef(static_));
    // active_ is copied directly, not through SetActiveTrack, so cloning neither changes the
    // manager's current argument nor validates.
    c->active_ = active_;
    BaseClone(this, c, remap);
    return c;
}
