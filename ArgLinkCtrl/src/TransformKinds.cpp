// The position, rotation and scale kinds: the parts are relative transform
// evaluations composed onto the identity, static controller first.
#include "ArgLinkIds.h"
#include "ControllerKinds.h"

namespace {

// The scale part of a matrix: the affine decomposition's factors and stretch rotation.
ScaleValue ScaleOf(const Matrix3& m) {
    AffineParts parts;
    decomp_affine(m, &parts);
    return ScaleValue(parts.k, parts.u);
}

// What sets the three parts apart: the kind, the host controller of a fresh
// static part or track, what Copy takes over, the value in a composite matrix,
// the value an edit stores into one part given the composites before and after
// it (handed to store), and the value a track stores so that, relative to the
// static composite s, it carries v.
template <TransformPart P>
struct PartTraits;

template <>
struct PartTraits<TransformPart::Position> {
    using Value = Point3;
    static inline const ArgKindControl::Kind kind{arglink::kPositionClassId, CTRL_POSITION_CLASS_ID,
                                                  arglink::IDS_POSITION_NAME};
    static constexpr Class_ID track = LININTERP_POSITION_CLASS_ID;
    // Copy also takes over a plain point controller.
    static constexpr SClass_ID alsoCopied = CTRL_POINT3_CLASS_ID;
    static Value rest() { return Point3(0.f, 0.f, 0.f); }

    static Value extract(const Matrix3& m) { return m.GetTrans(); }
    template <class Store>
    static void edit(const Matrix3& before, const Matrix3& after, void* val, GetSetMethod method, Store store) {
        const Point3 v = *static_cast<Point3*>(val);
        store(method == CTRL_ABSOLUTE ? (v * Inverse(after)) * Inverse(before)
                                      : VectorTransform(VectorTransform(v, Inverse(before)), Inverse(after)));
    }
    static Value relativeToStatic(const Matrix3& s, const Value& v) { return (v * Inverse(s)) * s; }
};

template <>
struct PartTraits<TransformPart::Rotation> {
    using Value = Quat;
    static inline const ArgKindControl::Kind kind{arglink::kRotationClassId, CTRL_ROTATION_CLASS_ID,
                                                  arglink::IDS_ROTATION_NAME};
    static constexpr Class_ID track = LININTERP_ROTATION_CLASS_ID;
    static constexpr SClass_ID alsoCopied = CTRL_ROTATION_CLASS_ID;
    static Value rest() { return Quat(); }

    static Value extract(const Matrix3& m) { return Quat(m); }
    // Absolute edits carry a quaternion, relative ones an angle and axis.
    template <class Store>
    static void edit(const Matrix3& before, const Matrix3& after, void* val, GetSetMethod method, Store store) {
        if (method == CTRL_ABSOLUTE) {
            store(Inverse(Quat(after)) * *static_cast<Quat*>(val) * Inverse(Quat(before)));
        } else {
            AngAxis stored = *static_cast<AngAxis*>(val);
            stored.axis = VectorTransform(stored.axis, Inverse(before));
            store(stored);
        }
    }
    static Value relativeToStatic(const Matrix3& s, const Value& v) {
        const Quat qs(s);
        return Inverse(qs) * v * qs;
    }
};

template <>
struct PartTraits<TransformPart::Scale> {
    using Value = ScaleValue;
    static inline const ArgKindControl::Kind kind{arglink::kScaleClassId, CTRL_SCALE_CLASS_ID,
                                                  arglink::IDS_SCALE_NAME};
    static constexpr Class_ID track = LININTERP_SCALE_CLASS_ID;
    static constexpr SClass_ID alsoCopied = CTRL_SCALE_CLASS_ID;
    static Value rest() { return ScaleValue(); }

    static Value extract(const Matrix3& m) { return ScaleOf(m); }
    // Absolute: the scale that, composed between the other parts, gives the
    // requested one (exact when the parts' scale axes agree, as they do for
    // axis-aligned scales).
    template <class Store>
    static void edit(const Matrix3& before, const Matrix3& after, void* val, GetSetMethod method, Store store) {
        ScaleValue stored = *static_cast<ScaleValue*>(val);
        if (method == CTRL_ABSOLUTE) stored = ScaleOf(Inverse(after) * stored.ToMatrix() * Inverse(before));
        store(stored);
    }
    static Value relativeToStatic(const Matrix3& s, const Value& v) {
        AffineParts parts;
        decomp_affine(Inverse(s), &parts);
        return ScaleValue(v.s, Inverse(parts.u) * v.q * parts.u);
    }
};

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

// ---- the three parts ----

template <TransformPart P>
TransformKindControl<P>::TransformKindControl(bool loading) : TransformArgControl(PartTraits<P>::kind) {
    if (!loading) InstallStatic(NewHostController(PartTraits<P>::kind.superClassId, PartTraits<P>::track));
}

template <TransformPart P>
Control* TransformKindControl<P>::CreateDefaultTrackController() {
    return NewHostController(PartTraits<P>::kind.superClassId, PartTraits<P>::track);
}

template <TransformPart P>
void TransformKindControl<P>::Copy(Control* from) {
    typename PartTraits<P>::Value v = PartTraits<P>::rest();
    CopyIntoStatic(from, &v, PartTraits<P>::kind.superClassId, PartTraits<P>::alsoCopied);
}

template <TransformPart P>
void TransformKindControl<P>::Extract(const Matrix3& m, void* val) {
    *static_cast<typename PartTraits<P>::Value*>(val) = PartTraits<P>::extract(m);
}

template <TransformPart P>
void TransformKindControl<P>::EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after,
                                       void* val, int commit, GetSetMethod method) {
    PartTraits<P>::edit(before, after, val, method,
                        [&](auto stored) { StoreEdit(target, t, 0, &stored, commit, method); });
}

template <TransformPart P>
void TransformKindControl<P>::SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) {
    typename PartTraits<P>::Value stored =
        PartTraits<P>::relativeToStatic(s, *static_cast<typename PartTraits<P>::Value*>(val));
    SetTrackAbsolute(index, t, &stored);
}

template class TransformKindControl<TransformPart::Position>;
template class TransformKindControl<TransformPart::Rotation>;
template class TransformKindControl<TransformPart::Scale>;
