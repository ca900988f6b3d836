// The float, point and visibility kinds, and what every kind shares.
#include "ArgLinkIds.h"
#include "ArgLinkStrings.h"
#include "ControllerKinds.h"
#include "maxsdk/ClassDesc.h"
#include "maxsdk/Interface.h"

namespace {

// ArgKindControl keeps kind_ as a const reference, so these objects must outlive every controller;
// file-scope constants do.
const ArgKindControl::Kind kFloat{arglink::kFloatClassId, CTRL_FLOAT_CLASS_ID, arglink::IDS_FLOAT_NAME};
const ArgKindControl::Kind kPoint3{arglink::kPoint3ClassId, CTRL_POINT3_CLASS_ID, arglink::IDS_POINT3_NAME};
const ArgKindControl::Kind kVisibility{arglink::kVisibilityClassId, CTRL_FLOAT_CLASS_ID,
                                       arglink::IDS_VISIBILITY_NAME};

// The host's current time, or 0 when no core interface is available.
TimeValue HostTime() {
    Interface* ip = GetCOREInterface();
    return ip ? ip->GetTime() : 0;
}

} // namespace

// The void* from CreateInstance is converted back through Animatable* before reaching Control*; a
// null result stays null.
Control* NewHostController(SClass_ID superClassId, Class_ID classId) {
    void* p = CreateInstance(superClassId, classId);
    return p ? static_cast<Control*>(static_cast<Animatable*>(p)) : nullptr;
}

// ---- shared ----

void ArgKindControl::GetClassName(MSTR& s) { s = arglink::GetString(kind_.nameId); }

void ArgKindControl::CopyIntoStatic(Control* from, void* fresh, SClass_ID accepted, SClass_ID alsoAccepted) {
    // A controller of another value type would be evaluated into a value of the
    // wrong size: only those of the same value type hand their value over.
    if (!from || from == this || !StaticController()) return;
    // Float and visibility pass the same superclass twice, while point also accepts a position
    // controller, since both evaluate to a Point3.
    const SClass_ID sid = from->SuperClassID();
    if (sid != accepted && sid != alsoAccepted) return;
    Interval valid;
    // The source is read at the host's current time but written into the static controller at time
    // 0, where the static part is evaluated.
    from->GetValue(HostTime(), fresh, valid, CTRL_ABSOLUTE);
    StaticController()->SetValue(0, fresh, 1, CTRL_ABSOLUTE);
}

void ArgKindControl::SetTrackAbsolute(int index, TimeValue t, void* value) {
    if (Control* track = GetTrackController(index)) track->SetValue(t, value, 1, CTRL_ABSOLUTE);
}

// ---- float ----

FloatArgBasedControl::FloatArgBasedControl(bool loading) : ArgKindControl(kFloat) {
    // When loading, no static controller is made here, because the host restores it through
    // references.
    if (!loading) InstallStatic(NewHostController(CTRL_FLOAT_CLASS_ID, LININTERP_FLOAT_CLASS_ID));
}

Control* FloatArgBasedControl::CreateDefaultTrackController() {
    return NewHostController(CTRL_FLOAT_CLASS_ID, LININTERP_FLOAT_CLASS_ID);
}

void FloatArgBasedControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
    float& v = *static_cast<float*>(val);
    // Absolute starts from zero, while relative keeps the caller's value so that the parts are
    // added onto it.
    if (method == CTRL_ABSOLUTE) v = 0.f;
    Interval parts; // the parts' extents are not the caller's
    // While disabled the track count passed is 0, so EvaluateParts gets no tracks to add.
    EvaluateParts(t, &v, parts, true, 0, IsDisabled() ? 0 : NumTracks());
    // Validity is narrowed to the instant t, whatever the parts reported into the local interval.
    valid.SetInstant(t);
}

void FloatArgBasedControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
    const int target = EditTarget();
    float value = *static_cast<float*>(val);
    if (method == CTRL_ABSOLUTE) {
        float before = 0.f, after = 0.f;
        EvaluateAround(target, t, &before, &after);
        // Example: asking for 5 with before 1 and after 2 leaves 2 to store in the target part, so
        // the sum gives 5 again.
        value -= before + after;
    }
    // The float kind keys its static controller at t as well.
    StoreEdit(target, t, t, &value, commit, method);
}

void FloatArgBasedControl::Copy(Control* from) {
    float v = 0.f;
    CopyIntoStatic(from, &v, CTRL_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
}

// ---- point ----

Point3ArgBasedControl::Point3ArgBasedControl(bool loading) : ArgKindControl(kPoint3) {
    if (!loading) InstallStatic(NewHostController(CTRL_POINT3_CLASS_ID, HYBRIDINTERP_POINT3_CLASS_ID));
}

Control* Point3ArgBasedControl::CreateDefaultTrackController() { return NewDefaultPoint3Controller(); }

void Point3ArgBasedControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
    Point3& p = *static_cast<Point3*>(val);
    if (method == CTRL_ABSOLUTE) p = Point3(0.f, 0.f, 0.f);
    // Unlike the float kind, validity here is whatever EvaluateParts leaves in valid.
    EvaluateParts(t, &p, valid, true, 0, IsDisabled() ? 0 : NumTracks());
}

void Point3ArgBasedControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
    const int target = EditTarget();
    Point3 value = *static_cast<Point3*>(val);
    if (method == CTRL_ABSOLUTE) {
        Point3 before(0.f, 0.f, 0.f), after(0.f, 0.f, 0.f);
        EvaluateAround(target, t, &before, &after);
        value = value - before - after;
    }
    // Passing 0 keys the static controller at time 0, where it is read; afterwards
    // NotifyValueEdited is sent, which the float kind does not do.
    StoreEdit(target, t, 0, &value, commit, method);
    NotifyValueEdited();
}

void Point3ArgBasedControl::Copy(Control* from) {
    Point3 v(0.f, 0.f, 0.f);
    CopyIntoStatic(from, &v, CTRL_POINT3_CLASS_ID, CTRL_POSITION_CLASS_ID);
}

// ---- visibility ----

VisibilityArgBasedControl::VisibilityArgBasedControl(bool loading) : ArgKindControl(kVisibility) {
    if (!loading) InstallStatic(NewHostController(CTRL_FLOAT_CLASS_ID, ONOFF_CONTROL_CLASS_ID));
}

Control* VisibilityArgBasedControl::CreateDefaultTrackController() {
    Control* c = NewHostController(CTRL_FLOAT_CLASS_ID, ONOFF_CONTROL_CLASS_ID);
    if (c) {
        // A new track starts invisible.
        float off = 0.f;
        // Setting 0 at time 0 makes the on/off controller start in the off state.
        c->SetValue(0, &off, 1, CTRL_ABSOLUTE);
    }
    return c;
}

void VisibilityArgBasedControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
    valid.SetInstant(t);
    float& v = *static_cast<float*>(val);
    // With no tracks, or while disabled, the value is fully visible and no controller is read.
    if (NumTracks() == 0 || IsDisabled()) {
        v = 1.f;
        return;
    }
    // Relative starts from the caller's value, so the product scales it; the static controller is
    // never read here.
    float result = method == CTRL_ABSOLUTE ? 1.f : v;
    for (int i = 0; i < NumTracks(); ++i) {
        Control* track = GetTrackController(i);
        if (!track) continue;
        float on = 0.f;
        Interval parts;
        track->GetValue(TrackTime(i, t), &on, parts, CTRL_ABSOLUTE);
        // Any positive track counts as on; example: tracks at 1, 0.5 and 0 give 1 × 1 × 0 = 0.
        result *= on > 0.f ? 1.f : 0.f;
    }
    v = result;
}

void VisibilityArgBasedControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
    // Only the active track is edited; without one there is nothing to key.
    Control* track = GetTrackController(GetActiveTrack());
    if (!track) return;
    float value = *static_cast<float*>(val);
    if (method == CTRL_ABSOLUTE) {
        float current = 1.f;
        Interval valid;
        GetValue(t, &current, valid, CTRL_ABSOLUTE);
        // Example: asking for 0 while the product is 1 sends -1 as a relative change to the active
        // track.
        value -= current;
    }
    // The edit always goes in as relative, since absolute requests were turned into a difference
    // above.
    track->SetValue(t, &value, commit, CTRL_RELATIVE);
}

void VisibilityArgBasedControl::Copy(Control* from) {
    float v = 0.f;
    CopyIntoStatic(from, &v, CTRL_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
}
