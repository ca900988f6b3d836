// The six kinds: evaluation, edits routed into the static controller or the active
// track, SetTrackValue, Copy and the class identities other plug-ins rely on.
#include "ArgLinkIds.h"
#include "ArgLinkTestSupport.h"

namespace arglink_test {
namespace {

using Kinds = ArgLinkTest;

// Tracks occupy references 0 to N-1 and the static controller follows them at reference N. The
// index therefore has to be read again after any track is added or removed.
Control* StaticOf(ArgLinkCtrl* c) { return static_cast<Control*>(c->GetReference(c->NumTracks())); }

// Each row pairs a kind with its class ID, superclass, name and the class of its static
// controller. The loop also checks that an appended track has the kind's superclass and that
// CreateSameKind gives an empty controller of the same class.
TEST_F(Kinds, ClassIdentitiesAreTheOnesOtherPluginsRecognise) {
    struct Row {
        ArgLinkCtrl* c;
        Class_ID id;
        SClass_ID super;
        const wchar_t* name;
        Class_ID staticClass;
    };
    // Make holds every controller in the fixture's holder, so TearDown releases all six.
    // Visibility shares its superclass with the float kind and differs only in its own and its
    // static controller's class.
    const Row rows[] = {
        {Make<FloatArgBasedControl>(), Class_ID(0x1b0625f8, 0x361664d0), 0x9003, L"ArgBased Float", Class_ID(0x2001, 0)},
        {Make<Point3ArgBasedControl>(), Class_ID(0x6a5a1cab, 0x6bd85e24), 0x9005, L"ArgBased Point", Class_ID(0x200A, 0)},
        {Make<PositionArgBasedControl>(), Class_ID(0x3b161dd3, 0x1d9d3b2d), 0x900B, L"ArgBased Position", Class_ID(0x2002, 0)},
        {Make<RotationArgBasedControl>(), Class_ID(0x7a723e19, 0x0c697fdc), 0x900C, L"ArgBased Rotation", Class_ID(0x2003, 0)},
        {Make<ScaleArgBasedControl>(), Class_ID(0x3c9d7349, 0x733a0bf4), 0x900D, L"ArgBased Scale", Class_ID(0x2004, 0)},
        {Make<VisibilityArgBasedControl>(), Class_ID(0x7c794ae7, 0x37f96760), 0x9003, L"ArgBased Visibility",
         Class_ID(0x984b8d27, 0x938f3e43)},
    };
    for (const Row& r : rows) {
        // Failures inside the loop are tagged with the kind's name, so a failing row can be told
        // apart.
        SCOPED_TRACE(ToUTF8(r.name));
        EXPECT_EQ(r.c->ClassID(), r.id);
        EXPECT_TRUE(arglink::IsArgLinkClass(r.id));
        EXPECT_EQ(r.c->SuperClassID(), r.super);
        MSTR name;
        r.c->GetClassName(name);
        EXPECT_EQ(name, MSTR(r.name));
        // Asserted before the next line dereferences it.
        ASSERT_NE(StaticOf(r.c), nullptr);
        EXPECT_EQ(StaticOf(r.c)->ClassID(), r.staticClass);
        // On a fresh controller the first appended track is index 0, and its default controller
        // must carry the kind's superclass.
        ASSERT_EQ(r.c->AppendNewTrack(), 0);
        EXPECT_EQ(r.c->GetTrackController(0)->SuperClassID(), r.super);
        // The new controller is not held by the fixture, so it is deleted explicitly with
        // DeleteMe. It starts with no tracks, whatever the source had.
        IArgLinkCtrl* same = r.c->CreateSameKind();
        EXPECT_EQ(same->ClassID(), r.id);
        EXPECT_EQ(same->NumTracks(), 0);
        same->DeleteMe();
    }
    // A standard PRS controller must not be taken for one of these kinds.
    EXPECT_FALSE(arglink::IsArgLinkClass(PRS_CONTROL_CLASS_ID));
}

// The value is the static value plus each track evaluated at its argument's time. Track 0
// (argument 1, current) at 4800 gives 20·4800/9600 = 10. Track 1 (argument 2, remembered at 1600)
// gives 200·1600/9600 = 200/6.
TEST_F(Kinds, FloatAddsTheTracksAtTheirArgumentsTimes) {
    auto* c = Make<FloatArgBasedControl>();
    SetFloat(StaticOf(c), 0, 1.5f);
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 1.5f);
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 1);
    c->SetTrackArgument(1, 2);
    AddKey<ILinFloatKey>(c->GetTrackController(0), 0, 0.f);
    AddKey<ILinFloatKey>(c->GetTrackController(0), 9600, 20.f);
    AddKey<ILinFloatKey>(c->GetTrackController(1), 0, 0.f);
    AddKey<ILinFloatKey>(c->GetTrackController(1), 9600, 200.f);
    // Argument 2 remembered at 1600, argument 1 current with the slider at 4800.
    manager.SetCurrentArgument(2);
    host.SetTime(1600);
    // Leaving argument 2 records the slider time 1600 for it; only after this switch does the
    // slider move to 4800 for argument 1.
    manager.SetCurrentArgument(1);
    host.SetTime(4800);
    EXPECT_FLOAT_EQ(FloatAt(c, host.GetTime()), 1.5f + 10.f + 200.f / 6.f);
    // While disabled only the static value counts.
    c->SetDisabled(true);
    EXPECT_FLOAT_EQ(FloatAt(c, 4800), 1.5f);
    // Relative evaluation adds onto the value passed in; validity is the instant.
    c->SetDisabled(false);
    // The relative result is 100 + 1.5 + 10 + 200/6. The FOREVER passed in is narrowed to the
    // instant.
    float v = 100.f;
    Interval valid = FOREVER;
    c->GetValue(4800, &v, valid, CTRL_RELATIVE);
    EXPECT_FLOAT_EQ(v, 100.f + 1.5f + 10.f + 200.f / 6.f);
    EXPECT_EQ(valid, Interval(4800, 4800));
}

TEST_F(Kinds, FloatEditsGoToTheStaticOrTheActiveTrack) {
    auto* c = Make<FloatArgBasedControl>();
    SetFloat(StaticOf(c), 0, 1.f);
    // With no tracks and the animate button off, the edit lands in the static controller.
    SetFloat(c, 0, 5.f); // no tracks, not animating
    EXPECT_FLOAT_EQ(FloatAt(StaticOf(c), 0), 5.f);

    SetFloat(StaticOf(c), 0, 1.f);
    // All three tracks get argument 0, and each append makes the new track active, so track 2 ends
    // up active.
    for (int i = 0; i < 3; ++i) c->AppendNewTrack(); // argument 0, track 2 active
    SetFloat(c->GetTrackController(0), 0, 1.5f);
    SetFloat(c->GetTrackController(2), 0, 0.5f);
    c->SetActiveTrack(1);
    host.SetAnimateButtonState(TRUE);
    // With animate on, the active track stores the difference between the wanted value and the
    // other parts, 5 − 3 = 2, as a key at 320.
    SetFloat(c, 320, 5.f); // the others: 1 + 1.5 + 0.5 = 3
    EXPECT_FLOAT_EQ(FloatAt(c->GetTrackController(1), 320), 2.f);
    EXPECT_TRUE(c->GetTrackController(1)->IsKeyAtTime(320, 0));
    EXPECT_FLOAT_EQ(FloatAt(c, 320), 5.f);
    // The static value is untouched by an edit that went to a track.
    EXPECT_FLOAT_EQ(FloatAt(StaticOf(c), 0), 1.f);
    // Relative edits pass the change on unchanged.
    float d = 0.25f;
    c->SetValue(320, &d, 1, CTRL_RELATIVE);
    // The delta 0.25 is added to the active track, giving 5 + 0.25.
    EXPECT_FLOAT_EQ(FloatAt(c, 320), 5.25f);
}

TEST_F(Kinds, VisibilityIsOnOnlyWhileEveryTrackIsOn) {
    auto* c = Make<VisibilityArgBasedControl>();
    // With no tracks only the static controller counts, and it reads as on.
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 1.f);
    // Without an active track an edit has nowhere to go.
    SetFloat(c, 0, 0.f);
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 1.f);
    c->AppendNewTrack();
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 0.f); // a new track starts invisible
    SetFloat(c, 0, 1.f);                 // the active track is switched on
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 1.f);
    c->AppendNewTrack();
    // Giving track 1 argument 3 makes argument 3 current. Track 1 stays active, and because it
    // starts off the whole reads off.
    c->SetTrackArgument(1, 3);
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 0.f);
    host.SetAnimateButtonState(TRUE);
    SetFloat(c, 800, 1.f); // keys track 1 on at 800
    EXPECT_FLOAT_EQ(FloatAt(c, 800), 1.f);
    // At time 0 track 1 is not yet keyed on, so one part is off and the result is off.
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 0.f);
    c->SetDisabled(true);
    // Disabled, only the static controller counts again.
    EXPECT_FLOAT_EQ(FloatAt(c, 0), 1.f);
    c->SetDisabled(false);
    float v = 0.5f;
    Interval valid;
    c->GetValue(800, &v, valid, CTRL_RELATIVE); // relative starts from the value passed in
    // With every part on at 800 nothing lowers the value, so it stays 0.5.
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(Kinds, DisabledPositionIsTheStaticPositionAlone) {
    auto* c = Make<PositionArgBasedControl>();
    Point3 base(1, 2, 3), offset(0, 0, 5);
    StaticOf(c)->SetValue(0, &base, 1, CTRL_ABSOLUTE);
    c->AppendNewTrack();
    c->GetTrackController(0)->SetValue(0, &offset, 1, CTRL_ABSOLUTE);
    Point3 p;
    Interval valid;
    c->GetValue(0, &p, valid, CTRL_ABSOLUTE);
    // The parts compose with the static controller first: (1,2,3) moved by (0,0,5) is (1,2,8).
    EXPECT_EQ(p, Point3(1, 2, 8));
    c->SetDisabled(true);
    c->GetValue(0, &p, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(p, base);
    // An edit of a disabled controller goes to the static controller and reads back.
    Point3 wanted(4, 4, 4);
    // The animate button is off here, so the absolute edit of a disabled controller is stored into
    // the static controller.
    c->SetValue(0, &wanted, 1, CTRL_ABSOLUTE);
    c->GetValue(0, &p, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(p, wanted);
}

TEST_F(Kinds, RelativeTransformEditsAreTakenIntoTheTargetsFrame) {
    auto* c = Make<RotationArgBasedControl>();
    Quat base = QFromAngAxis(1.f, Point3(0, 0, 1));
    StaticOf(c)->SetValue(0, &base, 1, CTRL_ABSOLUTE);
    c->AppendNewTrack();
    // Animate on, so the relative edit is stored into the active track 0 instead of the static
    // controller.
    host.SetAnimateButtonState(TRUE);
    // A turn about x, given in the frame after the static rotation, reaches the
    // track as a turn about the static rotation's inverse image of x.
    AngAxis turn(Point3(1, 0, 0), 0.5f);
    c->SetValue(0, &turn, 1, CTRL_RELATIVE);
    Quat stored;
    Interval valid;
    c->GetTrackController(0)->GetValue(0, &stored, valid, CTRL_ABSOLUTE);
    Matrix3 baseMatrix;
    base.MakeMatrix(baseMatrix);
    Quat expected(AngAxis(VectorTransform(Point3(1, 0, 0), Inverse(baseMatrix)), 0.5f));
    // q and −q are the same rotation, so either sign is accepted.
    EXPECT_TRUE(stored.Equals(expected, 1e-5f) || stored.Equals(-expected, 1e-5f));
}

TEST_F(Kinds, SetTrackValueIsRelativeToTheStaticValue) {
    auto* r = Make<RotationArgBasedControl>();
    Quat base = QFromAngAxis(0.7f, Point3(0, 1, 0));
    StaticOf(r)->SetValue(0, &base, 1, CTRL_ABSOLUTE);
    r->AppendNewTrack();
    Quat value = QFromAngAxis(0.3f, Point3(1, 0, 0));
    // The track stores the value conjugated by the static rotation, inverse(base)·value·base, so
    // that it carries value relative to the static composite.
    r->SetTrackValue(0, 160, &value);
    Quat stored;
    Interval valid;
    r->GetTrackController(0)->GetValue(160, &stored, valid, CTRL_ABSOLUTE);
    Quat expected = Inverse(base) * value * base;
    EXPECT_TRUE(stored.Equals(expected, 1e-5f) || stored.Equals(-expected, 1e-5f));

    auto* f = Make<FloatArgBasedControl>();
    f->AppendNewTrack();
    float three = 3.f;
    // A float kind has no frame to undo, so the track receives 3 as given.
    f->SetTrackValue(0, 160, &three);
    EXPECT_FLOAT_EQ(FloatAt(f->GetTrackController(0), 160), 3.f);
    f->SetTrackValue(5, 160, &three); // no such track: nothing happens
    EXPECT_EQ(f->NumTracks(), 1);

    auto* p = Make<PositionArgBasedControl>();
    Point3 at(1, 0, 0), to(0, 3, 0);
    StaticOf(p)->SetValue(0, &at, 1, CTRL_ABSOLUTE);
    p->AppendNewTrack();
    // The static part is a pure translation by (1,0,0). (0,3,0) times its inverse gives (−1,3,0),
    // and times the translation again gives (0,3,0), so the track stores the target unchanged.
    p->SetTrackValue(0, 0, &to);
    Point3 got;
    p->GetTrackController(0)->GetValue(0, &got, valid, CTRL_ABSOLUTE);
    EXPECT_TRUE(got.Equals(to, 1e-5f));
}

TEST_F(Kinds, CopyTakesOverTheReplacedControllersValue) {
    // Copy reads the replaced controller at the slider time: 480 is halfway between the keys 0 and
    // 14, giving 7.
    host.SetTime(480);
    Control* plain = NewLinearFloatControl();
    AddKey<ILinFloatKey>(plain, 0, 0.f);
    AddKey<ILinFloatKey>(plain, 960, 14.f);
    auto* f = Make<FloatArgBasedControl>();
    f->Copy(plain);
    EXPECT_FLOAT_EQ(FloatAt(StaticOf(f), 0), 7.f);
    EXPECT_FLOAT_EQ(FloatAt(f, 0), 7.f);
    // A controller of another value type hands nothing over.
    Control* position = NewLinearPositionControl();
    // A position controller is of another value type for the float kind, so the static value keeps
    // its 7.
    f->Copy(position);
    EXPECT_FLOAT_EQ(FloatAt(StaticOf(f), 0), 7.f);
    auto* p = Make<Point3ArgBasedControl>();
    Point3 where(1, 2, 3);
    position->SetValue(0, &where, 1, CTRL_ABSOLUTE);
    // The point kind does take over a position controller's value.
    p->Copy(position);
    Point3 got;
    Interval valid;
    p->GetValue(0, &got, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(got, where);
    // Neither controller was held by the fixture, so both are deleted here.
    plain->DeleteMe();
    position->DeleteMe();
}

TEST_F(Kinds, ScaleEditsRemoveTheOtherParts) {
    auto* c = Make<ScaleArgBasedControl>();
    ScaleValue base(Point3(2, 1, 4));
    StaticOf(c)->SetValue(0, &base, 1, CTRL_ABSOLUTE);
    ScaleValue got;
    Interval valid;
    c->GetValue(0, &got, valid, CTRL_ABSOLUTE);
    // Scales are compared as matrices, since a decomposition may return the same scale with
    // different factors and stretch rotation.
    EXPECT_TRUE(got.ToMatrix().Equals(base.ToMatrix(), 1e-5f));
    c->AppendNewTrack();
    host.SetAnimateButtonState(TRUE);
    ScaleValue wanted(Point3(3, 3, 0.5f));
    // The track receives the scale that, composed after the static one, yields the wanted one.
    // (3,3,0.5) divided axis by axis by (2,1,4) gives (1.5,3,0.125), which is exact because both
    // scales are axis-aligned.
    c->SetValue(0, &wanted, 1, CTRL_ABSOLUTE);
    c->GetValue(0, &got, valid, CTRL_ABSOLUTE);
    EXPECT_TRUE(got.ToMatrix().Equals(wanted.ToMatrix(), 1e-5f));
}

} // namespace
} // namespace arglink_test
