// The controller model: the manager's times, the track list, the active track and
// its validation, labels, references, time ranges and cloning.
#include "ArgLinkTestSupport.h"

namespace arglink_test {
namespace {

using Model = ArgLinkTest;

// The static controller is reference 0 but is not exposed as a subanim. The name lookup still
// answers for index 0.
TEST_F(Model, NewControllerHasOnlyItsStaticController) {
    auto* c = Make<FloatArgBasedControl>();
    EXPECT_EQ(c->NumTracks(), 0);
    EXPECT_EQ(c->GetActiveTrack(), -1);
    EXPECT_EQ(c->NumSubs(), 0);
    EXPECT_EQ(c->NumRefs(), 1);
    ASSERT_NE(c->GetReference(0), nullptr);
    EXPECT_EQ(c->SubAnim(0), c->GetReference(0));
    EXPECT_EQ(c->SubAnimName(0), MSTR(L"static")); // although NumSubs is 0
    // Past the static index the name is empty.
    EXPECT_EQ(c->SubAnimName(1), MSTR());
    EXPECT_FALSE(c->IsLeaf());
    EXPECT_EQ(c->TrackParamsType(), TRACKPARAMS_WHOLE);
    // The time range is built from tracks only, so with none it is empty even though the static
    // controller exists.
    EXPECT_TRUE(c->GetTimeRange(TIMERANGE_ALL).Empty());
    // The conditional only guards the cast against a null reference.
    SetFloat(c->GetReference(0) ? static_cast<Control*>(c->GetReference(0)) : nullptr, 0, 4.5f);
    // Time 960 still reads 4.5, since with no tracks only the constant static value counts.
    EXPECT_FLOAT_EQ(FloatAt(c, 960), 4.5f);
    float s = 0;
    c->GetStaticValue(&s, CTRL_ABSOLUTE);
    EXPECT_FLOAT_EQ(s, 4.5f);
}

TEST_F(Model, SwitchingArgumentsRestoresEachOnesSliderTime) {
    auto* c = Make<FloatArgBasedControl>(); // the manager forgets nothing while a controller lives
    (void)c;
    manager.SetCurrentArgument(2);
    host.SetTime(3200);
    manager.SetCurrentArgument(7); // never used: the slider goes to 0
    EXPECT_EQ(host.GetTime(), 0);
    EXPECT_EQ(manager.GetCurrentArgument(), 7);
    host.SetTime(480);
    manager.SetCurrentArgument(2);
    // Returning to argument 2 restores its slider time 3200, and leaving argument 7 stored 480 for
    // it.
    EXPECT_EQ(host.GetTime(), 3200);
    manager.SetCurrentArgument(7);
    EXPECT_EQ(host.GetTime(), 480);
    // Setting the same argument again records the slider time and stays.
    host.SetTime(640);
    manager.SetCurrentArgument(7);
    EXPECT_EQ(host.GetTime(), 640);
    TimeValue t = 0;
    // RememberedTime returns true and fills t only for an argument with a recorded time.
    ASSERT_TRUE(manager.RememberedTime(7, t));
    EXPECT_EQ(t, 640);
}

TEST_F(Model, EvaluationRecordsTheCurrentArgumentsTime) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 3);
    // Setting a track's argument also makes that argument current.
    EXPECT_EQ(manager.GetCurrentArgument(), 3);
    // Evaluation records its time, 1600, for the current argument 3.
    FloatAt(c, 1600);
    TimeValue t = 0;
    ASSERT_TRUE(manager.RememberedTime(3, t));
    EXPECT_EQ(t, 1600);
    // Other arguments are read at their remembered time and are not changed.
    EXPECT_EQ(manager.TimeForArgument(9, 1600), 0);
    // For the current argument the time asked for is passed through, 2000, not the recorded 1600.
    EXPECT_EQ(manager.TimeForArgument(3, 2000), 2000);
}

TEST_F(Model, LastControllerGoingResetsTheManager) {
    // This controller is not held by the fixture, so DeleteMe removes the only controller alive.
    auto* c = new FloatArgBasedControl(false);
    manager.SetCurrentArgument(4);
    host.SetTime(100);
    FloatAt(c, 100);
    c->DeleteMe();
    EXPECT_EQ(manager.NumControllers(), 0u);
    EXPECT_EQ(manager.GetCurrentArgument(), -1);
    TimeValue t;
    // The manager's reset also drops every remembered time.
    EXPECT_FALSE(manager.RememberedTime(4, t));
}

TEST_F(Model, AppendingATrackMakesArgumentZeroCurrentAndTheTrackActive) {
    auto* c = Make<PositionArgBasedControl>();
    manager.SetCurrentArgument(5);
    EXPECT_EQ(c->AppendNewTrack(), 0);
    EXPECT_EQ(manager.GetCurrentArgument(), 0);
    EXPECT_EQ(c->GetActiveTrack(), 0);
    EXPECT_EQ(c->GetTrackArgument(0), 0);
    EXPECT_EQ(c->GetTrackName(0), MSTR(L"Event"));
    // References are the track at 0 and the static controller after it.
    EXPECT_EQ(c->NumRefs(), 2);
    EXPECT_EQ(c->GetReference(0), c->GetTrackController(0));
    EXPECT_NE(c->GetReference(1), nullptr); // the static controller moved to reference N
    // A null controller is refused with −1, and so is one of another value type.
    EXPECT_EQ(c->AppendTrack(nullptr), -1);
    Control* wrongKind = NewLinearFloatControl();
    EXPECT_EQ(c->AppendTrack(wrongKind), -1); // another value type
    // The refused controller was not adopted, so it is deleted here.
    wrongKind->DeleteMe();
    EXPECT_EQ(c->NumTracks(), 1);
}

TEST_F(Model, ActivatingAMissingArgumentClearsTheCurrentArgumentEverywhere) {
    auto* a = Make<FloatArgBasedControl>();
    auto* b = Make<FloatArgBasedControl>();
    a->AppendNewTrack();
    a->SetTrackArgument(0, 1);
    b->AppendNewTrack();
    b->SetTrackArgument(0, 1);
    ASSERT_EQ(b->GetActiveTrack(), 0);
    manager.SetCurrentArgument(6);
    // Making argument 6 current invalidates b's active track, whose argument is 1.
    EXPECT_EQ(b->GetActiveTrack(), -1); // validation: argument 1 is no longer current
    manager.SetCurrentArgument(1);
    b->ActivateCurrentArgument();
    EXPECT_EQ(b->GetActiveTrack(), 0);
    manager.SetCurrentArgument(2);
    a->ActivateCurrentArgument();
    // Argument 2 has no track in a, so the current argument is cleared, and with it the active
    // track of every controller, b included.
    EXPECT_EQ(manager.GetCurrentArgument(), -1);
    EXPECT_EQ(a->GetActiveTrack(), -1);
    EXPECT_EQ(b->GetActiveTrack(), -1);
}

TEST_F(Model, RemovingTracksKeepsTheActiveTrackOnItsTrack) {
    auto* c = Make<FloatArgBasedControl>();
    for (int i = 0; i < 3; ++i) c->AppendNewTrack(); // all argument 0
    c->SetTrackName(0, L"a");
    c->SetTrackName(1, L"b");
    c->SetTrackName(2, L"c");
    c->SetActiveTrack(2);
    ASSERT_TRUE(c->RemoveTrack(0)); // below the active one
    // Removing a track below the active one moves the active index down by one, together with the
    // track's name.
    EXPECT_EQ(c->GetActiveTrack(), 1);
    EXPECT_EQ(c->GetTrackName(1), MSTR(L"c"));
    ASSERT_TRUE(c->RemoveTrack(1)); // the active one
    EXPECT_EQ(c->GetActiveTrack(), -1);
    // Index 1 is now past the end, so the removal fails.
    EXPECT_FALSE(c->RemoveTrack(1));
    EXPECT_FALSE(c->RemoveTrack(-1));
    EXPECT_EQ(c->NumTracks(), 1);
    // One track plus the static controller gives two references.
    EXPECT_EQ(c->NumRefs(), 2);
}

TEST_F(Model, RemoveCurrentArgumentNeverLeavesAnIndexPastTheEnd) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 1);
    c->SetTrackArgument(1, 2); // active: track 1, argument 2 current
    ASSERT_EQ(c->GetActiveTrack(), 1);
    ASSERT_TRUE(c->RemoveCurrentArgument()); // removes the active, last track
    EXPECT_EQ(c->GetActiveTrack(), -1);
    EXPECT_EQ(c->NumTracks(), 1);
    EXPECT_FALSE(c->RemoveCurrentArgument()); // no track of argument 2 left

    // Not active: nothing becomes active.
    manager.SetCurrentArgument(1);
    // Appending makes argument 0 current, and setting argument 1 again invalidates the new active
    // track.
    c->AppendNewTrack();
    manager.SetCurrentArgument(1);
    ASSERT_EQ(c->GetActiveTrack(), -1);
    // This removes track 0, whose argument is 1, and the argument-0 track takes index 0.
    ASSERT_TRUE(c->RemoveCurrentArgument());
    EXPECT_EQ(c->GetActiveTrack(), -1);
    EXPECT_EQ(c->GetTrackArgument(0), 0);

    // An active track above the removed one moves down with its track.
    c->AppendNewTrack(); // tracks: 0, 0; active 1
    c->StoreTrackArgument(0, 0);
    ASSERT_EQ(c->GetActiveTrack(), 1);
    // Only one track goes here, track 0 below the active one. The active index drops to 0, not to
    // none.
    ASSERT_TRUE(c->RemoveCurrentArgument());
    EXPECT_EQ(c->GetActiveTrack(), 0);
}

TEST_F(Model, BadIndicesChangeNothing) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->SetActiveTrack(0);
    // The values −2, 1 (equal to N) and 7 cover a negative index, the first index past the end and
    // one far past it.
    for (int bad : {-2, 1, 7}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(c->GetTrackController(bad), nullptr);
        EXPECT_EQ(c->GetTrackName(bad), MSTR());
        EXPECT_EQ(c->GetTrackArgument(bad), -1);
        EXPECT_FALSE(c->SetTrackName(bad, L"x"));
        EXPECT_FALSE(c->SetTrackArgument(bad, 3));
        EXPECT_FALSE(c->RemoveTrack(bad));
        float v = 9;
        // A bad index leaves every track untouched, which the final check on track 0 confirms.
        c->SetTrackValue(bad, 0, &v);
    }
    // An index of N or more names no track: the active track stays as it was.
    c->SetActiveTrack(1);
    EXPECT_EQ(c->GetActiveTrack(), 0);
    c->SetActiveTrack(100);
    EXPECT_EQ(c->GetActiveTrack(), 0);
    c->SetActiveTrack(-5); // any negative index means none
    EXPECT_EQ(c->GetActiveTrack(), -1);
    EXPECT_EQ(c->NumTracks(), 1);
    EXPECT_FLOAT_EQ(FloatAt(c->GetTrackController(0), 0), 0.f);
}

TEST_F(Model, LabelsMarkTheActiveTrackAndTheCurrentArgument) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 4);
    c->SetTrackName(0, L"Door");
    c->SetTrackName(1, L"");
    manager.SetCurrentArgument(0);
    c->SetActiveTrack(1);
    // An inactive track reads as three spaces, the argument, a colon and the name. The active
    // track reads as an arrow, its argument in angle brackets, a colon and the name.
    EXPECT_EQ(c->SubAnimName(0), MSTR(L"   4: Door"));
    EXPECT_EQ(c->SubAnimName(1), MSTR(L"-><0>: "));
    c->SetActiveTrack(0);
    EXPECT_EQ(c->SubAnimName(0), MSTR(L"-><4>: Door"));
    EXPECT_EQ(c->SubAnimName(1), MSTR(L"   0: "));
    // The static controller's name follows the tracks, at index N.
    EXPECT_EQ(c->SubAnimName(2), MSTR(L"static"));
}

// Holds one reference to its target and logs every message the target sends, in order.
struct Recorder : ReferenceMaker {
    explicit Recorder(ReferenceTarget* t) { ReplaceReference(0, t, FALSE); }
    // Drops the reference before the recorder goes away.
    ~Recorder() override { ReplaceReference(0, nullptr, FALSE); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    void SetReference(int, RefTargetHandle t) override { target = t; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m, BOOL) override {
        messages.push_back(m);
        return REF_SUCCEED;
    }
    ReferenceTarget* target = nullptr;
    std::vector<RefMessage> messages;
};

TEST_F(Model, AssigningSubControllersChecksIndexAndValueType) {
    auto* c = Make<RotationArgBasedControl>();
    c->AppendNewTrack();
    Recorder watch(c);
    Control* replacement = NewLinearRotationControl();
    // Valid indices are 0 to N, with N being the static controller; 2 and −1 lie outside.
    EXPECT_FALSE(c->AssignController(replacement, 2));
    EXPECT_FALSE(c->AssignController(replacement, -1));
    Control* wrongKind = NewLinearFloatControl();
    EXPECT_FALSE(c->AssignController(wrongKind, 0));
    wrongKind->DeleteMe();
    // A part that depends on the controller would make evaluation circular.
    auto* outer = Make<RotationArgBasedControl>();
    // c becomes a track of outer, so outer depends on c.
    ASSERT_EQ(outer->AppendTrack(c), 0);
    EXPECT_FALSE(c->AssignController(outer, 0));
    EXPECT_EQ(c->AppendTrack(outer), -1);
    // A controller cannot be its own part either.
    EXPECT_FALSE(c->AssignController(c, 1));
    // Index 1 is N here, so the replacement becomes the static controller.
    ASSERT_TRUE(c->AssignController(replacement, 1)); // the static controller
    EXPECT_EQ(c->GetReference(1), replacement);
    EXPECT_EQ(c->SubNumToRefNum(1), 1);
    // Sub number 1 maps to reference 1, and 2 maps to no reference.
    EXPECT_EQ(c->SubNumToRefNum(2), -1);
    ASSERT_GE(watch.messages.size(), 2u);
    // The last two messages are a change followed by a structure change, in that order.
    EXPECT_EQ(watch.messages[watch.messages.size() - 2], REFMSG_CHANGE);
    EXPECT_EQ(watch.messages.back(), REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// The owner of the driven parameter answers the dimension query.
struct DimensionOwner : Recorder {
    using Recorder::Recorder;
    RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& part, RefMessage m, BOOL p) override {
        // The dimension query passes, through partID, the place to write the owner's dimension
        // into.
        if (m == REFMSG_GET_PARAM_DIM) *reinterpret_cast<ParamDimension**>(part) = &dimension;
        return Recorder::NotifyRefChanged(i, h, part, m, p);
    }
    ParamDimension dimension;
};

TEST_F(Model, TracksTakeTheDrivenParametersDimension) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    // With no dependent to ask, a track gets the default dimension.
    EXPECT_EQ(c->GetParamDimension(0), defaultDim());
    DimensionOwner owner(c);
    EXPECT_EQ(c->GetParamDimension(0), &owner.dimension);
    // Once an owner answers, every index, the static controller's included, takes its dimension.
    EXPECT_EQ(c->GetParamDimension(1), &owner.dimension);
}

TEST_F(Model, DisablingNotifiesOnlyOnAChange) {
    auto* c = Make<FloatArgBasedControl>();
    Recorder watch(c);
    c->SetDisabled(false);
    // Disabling an already enabled controller changes nothing and sends no message.
    EXPECT_TRUE(watch.messages.empty());
    c->SetDisabled(true);
    EXPECT_TRUE(c->IsDisabled());
    // A real change sends exactly one REFMSG_CHANGE.
    EXPECT_EQ(watch.messages, std::vector<RefMessage>{REFMSG_CHANGE});
}

TEST_F(Model, TimeRangeIsTheUnionOfTheTracksRanges) {
    auto* c = Make<FloatArgBasedControl>();
    for (int i = 0; i < 4; ++i) c->AppendNewTrack();
    AddKey<ILinFloatKey>(c->GetTrackController(1), 400, 1.f);
    AddKey<ILinFloatKey>(c->GetTrackController(1), 800, 2.f);
    AddKey<ILinFloatKey>(c->GetTrackController(3), -160, 0.f);
    Interval r = c->GetTimeRange(TIMERANGE_ALL);
    EXPECT_EQ(r.Start(), -160);
    // Tracks 1 and 3 span 400–800 and −160; their union is −160 to 800, and tracks 0 and 2 have no
    // keys.
    EXPECT_EQ(r.End(), 800);
    // Track 0 (no keys) is taken unchanged, then skipped over by track 1.
    AddKey<ILinFloatKey>(c->GetReference(4) ? static_cast<Control*>(c->GetReference(4)) : nullptr, 5000, 1.f);
    EXPECT_EQ(c->GetTimeRange(TIMERANGE_ALL).End(), 800); // the static controller does not count
}

TEST_F(Model, KeyOperationsReachOnlyTheActiveTrackOfAnEnabledController) {
    auto* c = Make<FloatArgBasedControl>();
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetActiveTrack(1);
    c->AddNewKey(320, 0);
    // Key operations go to the active track 1 only, as the key counts show.
    EXPECT_TRUE(c->IsKeyAtTime(320, 0));
    EXPECT_EQ(c->GetTrackController(1)->NumKeys(), 1);
    EXPECT_EQ(c->GetTrackController(0)->NumKeys(), 0);
    c->SetDisabled(true);
    // While disabled, key queries answer false and AddNewKey adds nothing.
    EXPECT_FALSE(c->IsKeyAtTime(320, 0));
    c->AddNewKey(640, 0);
    EXPECT_EQ(c->GetTrackController(1)->NumKeys(), 1);
    c->SetDisabled(false);
    c->SetActiveTrack(-1);
    c->DeleteKeys(0);
    EXPECT_EQ(c->GetTrackController(1)->NumKeys(), 1);
    // With no active track, DeleteKeys reaches nothing and the controller reports itself not
    // keyable.
    EXPECT_FALSE(c->IsKeyable());
}

TEST_F(Model, CloneCopiesTracksNamesArgumentsAndTheActiveTrack) {
    auto* c = Make<ScaleArgBasedControl>();
    c->AppendNewTrack();
    c->AppendNewTrack();
    c->SetTrackArgument(0, 8);
    c->SetTrackName(0, L"Gear");
    c->SetActiveTrack(1);
    c->SetDisabled(true);
    DefaultRemapDir remap;
    auto* copy = static_cast<ArgLinkCtrl*>(remap.CloneRef(c));
    ASSERT_NE(copy, nullptr);
    // Held so that TearDown releases the clone along with the original.
    holder->Hold(copy);
    EXPECT_EQ(copy->ClassID(), c->ClassID());
    ASSERT_EQ(copy->NumTracks(), 2);
    EXPECT_EQ(copy->GetTrackArgument(0), 8);
    EXPECT_EQ(copy->GetTrackName(0), MSTR(L"Gear"));
    EXPECT_EQ(copy->GetTrackName(1), MSTR(L"Event"));
    EXPECT_EQ(copy->GetActiveTrack(), 1);
    // The disabled flag is not carried over to the clone.
    EXPECT_FALSE(copy->IsDisabled());
    // References 0 to 2 are the two tracks and the static controller, each cloned into a distinct
    // controller of the same class.
    for (int i = 0; i <= 2; ++i) {
        ASSERT_NE(copy->GetReference(i), nullptr);
        EXPECT_NE(copy->GetReference(i), c->GetReference(i));
        EXPECT_EQ(copy->GetReference(i)->ClassID(), c->GetReference(i)->ClassID());
    }
}

} // namespace
} // namespace arglink_test
