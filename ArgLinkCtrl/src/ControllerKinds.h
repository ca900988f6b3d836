#pragma once
// The six controller kinds. They differ only in how the static controller and the
// tracks combine into the value, how an edit is routed back into one part, and
// which host controllers they create:
//
//   float, point      the parts add up (static at time 0, each track at its
//                     argument's time); an absolute edit stores value - before - after
//   position, rotation, scale
//                     the parts compose as relative transform evaluations onto the
//                     identity (static first, then the tracks in order); an absolute
//                     edit stores the value that, composed with the other parts,
//                     gives the requested one
//   visibility        the product of "track is on" over every track (1 without
//                     tracks or while disabled); edits go to the active track only
//
// Every kind is created with the host's loading flag: when not loading it makes a
// fresh static controller; when loading the host restores the references.
#include "ArgLinkCtrl.h"

class ArgKindControl : public ArgLinkCtrl {
public:
    struct Kind {
        Class_ID classId;
        SClass_ID superClassId;
        int nameId; // string-table id of the display name
    };
    explicit ArgKindControl(const Kind& kind) : kind_(kind) {}
    Class_ID ClassID() override { return kind_.classId; }
    SClass_ID SuperClassID() override { return kind_.superClassId; }
    void GetClassName(MSTR& s) override;

protected:
    // The value of a plain controller of an accepted value type, evaluated at the
    // host time, becomes the static value at time 0. Others are ignored.
    void CopyIntoStatic(Control* from, void* fresh, SClass_ID accepted, SClass_ID alsoAccepted);
    // Sets a track at t, absolute and committed; a bad index touches nothing.
    void SetTrackAbsolute(int index, TimeValue t, void* value);

private:
    const Kind& kind_;
};

// Float and point: additive.
class FloatArgBasedControl : public ArgKindControl {
public:
    explicit FloatArgBasedControl(bool loading);
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
    void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
    void Copy(Control* from) override;
    void SetTrackValue(int index, TimeValue t, void* value) override { SetTrackAbsolute(index, t, value); }
    IArgLinkCtrl* CreateSameKind() override { return new FloatArgBasedControl(false); }
    Control* CreateDefaultTrackController() override;
};

class Point3ArgBasedControl : public ArgKindControl {
public:
    explicit Point3ArgBasedControl(bool loading);
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
    void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
    void Copy(Control* from) override;
    void SetTrackValue(int index, TimeValue t, void* value) override { SetTrackAbsolute(index, t, value); }
    IArgLinkCtrl* CreateSameKind() override { return new Point3ArgBasedControl(false); }
    Control* CreateDefaultTrackController() override;
};

class VisibilityArgBasedControl : public ArgKindControl {
public:
    explicit VisibilityArgBasedControl(bool loading);
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
    void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
    void Copy(Control* from) override;
    void SetTrackValue(int index, TimeValue t, void* value) override { SetTrackAbsolute(index, t, value); }
    IArgLinkCtrl* CreateSameKind() override { return new VisibilityArgBasedControl(false); }
    Control* CreateDefaultTrackController() override;
};

// Position, rotation and scale: composed transforms.
class TransformArgControl : public ArgKindControl {
public:
    using ArgKindControl::ArgKindControl;
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
    void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
    void SetTrackValue(int index, TimeValue t, void* value) override;

protected:
    // The composite of every part evaluated at t (absolute: onto the identity).
    Matrix3 Composite(TimeValue t);
    // The static controller alone, relative at time 0 onto the identity.
    Matrix3 StaticComposite();
    // The value of the kind in a composite matrix.
    virtual void Extract(const Matrix3& m, void* val) = 0;
    // Stores an edit into the target part (-1: the static controller), given the
    // composites of the parts before and after it.
    virtual void EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after, void* val,
                          int commit, GetSetMethod method) = 0;
    // The value a track stores so that, relative to the static composite s, it
    // carries val (SetTrackValue).
    virtual void SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) = 0;
};

// The three transform kinds differ only in the value they carry: the part of a
// composite matrix it is, how an edit is routed into one part, and the host
// controller that holds a track. One class serves all three; its members are
// defined, and instantiated for each part, in TransformKinds.cpp.
enum class TransformPart { Position, Rotation, Scale };

template <TransformPart P>
class TransformKindControl final : public TransformArgControl {
public:
    explicit TransformKindControl(bool loading);
    void Copy(Control* from) override;
    IArgLinkCtrl* CreateSameKind() override { return new TransformKindControl(false); }
    Control* CreateDefaultTrackController() override;

protected:
    void Extract(const Matrix3& m, void* val) override;
    void EditPart(int target, TimeValue t, const Matrix3& before, const Matrix3& after, void* val, int commit,
                  GetSetMethod method) override;
    void SetTrackRelativeToStatic(int index, TimeValue t, const Matrix3& s, void* val) override;
};

extern template class TransformKindControl<TransformPart::Position>;
extern template class TransformKindControl<TransformPart::Rotation>;
extern template class TransformKindControl<TransformPart::Scale>;

using PositionArgBasedControl = TransformKindControl<TransformPart::Position>;
using RotationArgBasedControl = TransformKindControl<TransformPart::Rotation>;
using ScaleArgBasedControl = TransformKindControl<TransformPart::Scale>;

// A host controller of a class, created through the class directory (null when
// the host has no such class).
Control* NewHostController(SClass_ID superClassId, Class_ID classId);
