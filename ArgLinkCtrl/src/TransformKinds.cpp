// The position, rotation and scale kinds: the parts are relative transform
// evaluations composed onto the identity, static controller first.
#include "ArgLinkIds.h"
#include "ControllerKinds.h"

namespace {

const ArgKindControl::Kind kPosition{arglink::kPositionClassId, CTRL_POSITION_CLASS_ID,
                                     arglink::IDS_POSITION_NAME};
const ArgKindControl::Kind kRotation{arglink::kRotationClassId, CTRL_ROTATION_CLASS_ID,
                                     arglink::IDS_ROTATION_NAME};
const ArgKindControl::Kind kScale{arglink::kScaleClassId, CTRL_SCALE_CLASS_ID, arglink::IDS_SCALE_NAME};

// The scale part of a matrix: the affine decomposition's factors and stretch rotation.
ScaleValue ScaleOf(const Matrix3& m) {
    AffineParts parts;
    decomp_affine(m, &parts);
    return ScaleValue(parts.k, parts.u);
}

} // namespace

// ---- shared ----

Matrix3 TransformArgControl::Composite(TimeValue t) {
    Matrix3 m;
    Interval valid;
    EvaluateParts(t, &m, valid, true, 0, IsDisabled() ? 0 : NumTracks());
    return m;
}

Matrix3 TransformArgControl::StaticComposite() {
    Matrix3 m;
    Interval valid;
    EvaluateParts(0, &m, valid, true, 0, 0);
    return m;
}

void TransformArgControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
    if (method == CTRL_ABSOLUTE) {
        Extract(Composite(t), val);
    } else {
        Interval parts;
        EvaluateParts(t, val, parts, true, 0, IsDisabled() ? 0 : NumTracks());
    }
    valid.SetInstant(t);
}

void TransformArgControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
    const int target = EditTarget();
    Matrix3 before, after;
    EvaluateAround(target, t, &before, &after);
    EditPart(target, t, before, after, val, commit, method);
    NotifyValueEdited();
}

void TransformArgControl::SetTrackValue(int index, TimeValue t, void* value) {
    if (!GetTrackController(index)) return;
    SetTrackRelativeToStatic(index, t, StaticComposite(), value);
}

// ---- position ----

PositionArgBasedControl::PositionArgBasedControl(bool loading) : TransformArgControl(kPosition) {
    if (!loading) InstallStatic(NewHostController(CTRL_POSITION_CLASS_ID, LININTERP_POSITION_CLASS_ID));
}

Control* PositionArgBasedControl::CreateDefaultTrackController() {
    return NewHostController(CTRL_POSITION_CLASS_ID, LININTERP_POSITION_CLASS_ID);
}

void PositionArgBasedControl::Extract(const Matrix3& m, void* val) { *static_cast<Point3*>(val) = m.GetTrans(); }

void PositionArgBasedControl::EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after,
                                       void* val, int commit, GetSetMethod method) {
    const Point3 v = *static_cast<Point3*>(val);
    Point3 stored = method == CTRL_ABSOLUTE ? (v * Inverse(after)) * Inverse(before)
                                            : VectorTransform(VectorTransform(v, Inverse(before)), Inverse(after));
    StoreEdit(target, t, 0, &stored, commit, method);
}

void PositionArgBasedControl::SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) {
    Point3 stored = (*static_cast<Point3*>(val) * Inverse(s)) * s;
    SetTrackAbsolute(index, t, &stored);
}

void PositionArgBasedControl::Copy(Control* from) {
    Point3 v(0.f, 0.f, 0.f);
    CopyIntoStatic(from, &v, CTRL_POSITION_CLASS_ID, CTRL_POINT3_CLASS_ID);
}

// ---- rotation ----

RotationArgBasedControl::RotationArgBasedControl(bool loading) : TransformArgControl(kRotation) {
    if (!loading) InstallStatic(NewHostController(CTRL_ROTATION_CLASS_ID, LININTERP_ROTATION_CLASS_ID));
}

Control* RotationArgBasedControl::CreateDefaultTrackController() {
    return NewHostController(CTRL_ROTATION_CLASS_ID, LININTERP_ROTATION_CLASS_ID);
}

void RotationArgBasedControl::Extract(const Matrix3& m, void* val) { *static_cast<Quat*>(val) = Quat(m); }

void RotationArgBasedControl::EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after,
                                       void* val, int commit, GetSetMethod method) {
    if (method == CTRL_ABSOLUTE) {
        Quat stored = Inverse(Quat(after)) * *static_cast<Quat*>(val) * Inverse(Quat(before));
        StoreEdit(target, t, 0, &stored, commit, method);
    } else {
        AngAxis stored = *static_cast<AngAxis*>(val);
        stored.axis = VectorTransform(stored.axis, Inverse(before));
        StoreEdit(target, t, 0, &stored, commit, method);
    }
}

void RotationArgBasedControl::SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) {
    const Quat qs(s);
    Quat stored = Inverse(qs) * *static_cast<Quat*>(val) * qs;
    SetTrackAbsolute(index, t, &stored);
}

void RotationArgBasedControl::Copy(Control* from) {
    Quat v;
    CopyIntoStatic(from, &v, CTRL_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID);
}

// ---- scale ----

ScaleArgBasedControl::ScaleArgBasedControl(bool loading) : TransformArgControl(kScale) {
    if (!loading) InstallStatic(NewHostController(CTRL_SCALE_CLASS_ID, LININTERP_SCALE_CLASS_ID));
}

Control* ScaleArgBasedControl::CreateDefaultTrackController() {
    return NewHostController(CTRL_SCALE_CLASS_ID, LININTERP_SCALE_CLASS_ID);
}

void ScaleArgBasedControl::Extract(const Matrix3& m, void* val) { *static_cast<ScaleValue*>(val) = ScaleOf(m); }

void ScaleArgBasedControl::EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after,
                                    void* val, int commit, GetSetMethod method) {
    ScaleValue stored = *static_cast<ScaleValue*>(val);
    // Absolute: the scale that, composed between the other parts, gives the
    // requested one (exact when the parts' scale axes agree, as they do for
    // axis-aligned scales).
    if (method == CTRL_ABSOLUTE) stored = ScaleOf(Inverse(after) * stored.ToMatrix() * Inverse(before));
    StoreEdit(target, t, 0, &stored, commit, method);
}

void ScaleArgBasedControl::SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) {
    AffineParts parts;
    decomp_affine(Inverse(s), &parts);
    const ScaleValue& v = *static_cast<ScaleValue*>(val);
    ScaleValue stored(v.s, Inverse(parts.u) * v.q * parts.u);
    SetTrackAbsolute(index, t, &stored);
}

void ScaleArgBasedControl::Copy(Control* from) {
    ScaleValue v;
    CopyIntoStatic(from, &v, CTRL_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID);
}
