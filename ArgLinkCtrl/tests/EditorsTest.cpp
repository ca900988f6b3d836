// What the artist touches: the argument toolbar, the track-list editor as modal
// dialog and as motion-panel rollup, and the script functions. Everything is
// driven through the host's user interface as an artist would drive it.
#include "ArgLinkIds.h"
#include "ArgLinkTestSupport.h"
#include "ArgToolbar.h"
#include "ClassDescs.h"
#include "TrackListEditor.h"
#include "mem/ScriptRuntime.h"

namespace arglink_test {
namespace {

using namespace arglink;

// Fixture that registers every class descriptor with the host's class directory before each test
// and removes them afterwards. The script primitives, toolbar and dialogs below run against those
// registered classes.
class Editors : public ArgLinkTest {
protected:
    void SetUp() override {
        ArgLinkTest::SetUp();
        for (int i = 0; i < kNumClasses; ++i) host.GetClassDirectory().AddClass(GetClassDesc(i));
    }
    void TearDown() override {
        // Stops the toolbar that StartToolbar may have started before the class descriptors are
        // removed. Script values made by CallPrimitive are collected before the base fixture tears
        // down.
        host.StopGlobalUtilityPlugins();
        for (int i = 0; i < kNumClasses; ++i) host.GetClassDirectory().RemoveClass(GetClassDesc(i));
        CollectScriptGarbage();
        ArgLinkTest::TearDown();
    }
    // Starts the global utility plugins and looks the toolbar up by its title. Returns null when
    // no toolbar with that title exists, which the tests assert against.
    MemToolbar* StartToolbar() {
        host.StartGlobalUtilityPlugins();
        return host.UI().FindToolbar(L"ArgBased Toolbar");
    }
    // The labels the list shows.
    static std::vector<MSTR> Rows(IDialog& dlg) {
        // One entry per list row, in list order. The active track's row reads like "-><2>: Door"
        // and any other row like "   0: Event".
        std::vector<MSTR> rows;
        IDialogItem* list = dlg.GetItem(IDC_TRACK_LIST);
        for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetItemText(i));
        return rows;
    }
    // Runs the modal editor of c with an artist's actions.
    INT_PTR EditModal(ArgLinkCtrl* c, std::function<void(MemDialog&)> actions) {
        // The queued actions run while the next dialog is open, and EditTrackParams returns only
        // after that modal dialog ends. Events are cleared first so that events.back() belongs to
        // this dialog. The result is -1 when no dialog event was recorded at all.
        host.UI().PushDialogScript(std::move(actions));
        host.UI().ClearEvents();
        c->EditTrackParams(0, nullptr, L"", nullptr, &host, 0);
        const auto& events = host.UI().Events();
        return events.empty() ? -1 : events.back().result;
    }
};

TEST_F(Editors, ToolbarShowsAndSetsTheCurrentArgument) {
    auto* c = Make<FloatArgBasedControl>();
    MemToolbar* tb = StartToolbar();
    ASSERT_NE(tb, nullptr);
    MemFrame* frame = tb->Frame();
    EXPECT_TRUE(frame->IsDocked());
    EXPECT_EQ(frame->DockPanel(), 2);
    EXPECT_EQ(frame->GetContentType(), 1u);
    EXPECT_EQ(frame->GetPosType(), 83u);
    ASSERT_EQ(tb->Tools().size(), 3u);
    EXPECT_EQ(tb->Tools()[0].id, ID_TOOLBAR_LABEL);
    EXPECT_EQ(tb->Tools()[0].width, 70);
    EXPECT_EQ(tb->Tools()[1].windowClass, MSTR(L"CustEdit"));
    EXPECT_EQ(tb->Tools()[2].windowClass, MSTR(L"SpinnerControl"));
    EXPECT_EQ(tb->GetItem(ID_TOOLBAR_LABEL)->GetText(), MSTR(L"Argument"));
    ISpinnerControl* spinner = tb->GetISpinner(ID_TOOLBAR_SPINNER);
    // -1 is the value shown while no argument is current.
    EXPECT_EQ(spinner->GetIVal(), -1);

    // The artist picks argument 3: the manager follows, the slider goes to its time.
    manager.SetCurrentArgument(3);
    host.SetTime(1600);
    manager.SetCurrentArgument(1);
    EXPECT_EQ(spinner->GetIVal(), 1);
    host.SetTime(320);
    // Spinning to 3 makes it current and brings back its remembered 1600, although the slider
    // stood at 320.
    tb->Spin(ID_TOOLBAR_SPINNER, 3);
    EXPECT_EQ(manager.GetCurrentArgument(), 3);
    EXPECT_EQ(host.GetTime(), 1600);
    EXPECT_EQ(tb->GetICustEdit(ID_TOOLBAR_EDIT)->GetText(), MSTR(L"3"));
    tb->Spin(ID_TOOLBAR_SPINNER, -9); // kept within -1 ... 999999999
    EXPECT_EQ(manager.GetCurrentArgument(), -1);

    // The script function moves slider and spinner alike.
    CallPrimitive(L"SetCurrentArgument", {Integer::intern(1)});
    EXPECT_EQ(spinner->GetIVal(), 1);
    EXPECT_EQ(host.GetTime(), 320);

    // When the last controller goes, the toolbar shows -1 again.
    holder.reset();
    EXPECT_EQ(spinner->GetIVal(), -1);
    holder = std::make_unique<Holder>();
    (void)c;
}

// Once ResetScene has closed the toolbar's frame, changing the argument and adding a track must
// not reach the closed toolbar. The test only requires these calls to return.
TEST_F(Editors, ToolbarOutlivedByItsFrameStaysQuiet) {
    StartToolbar();
    auto* c = Make<FloatArgBasedControl>();
    host.ResetScene(); // the in-memory host closes its frames
    manager.SetCurrentArgument(2);
    EXPECT_EQ(manager.GetCurrentArgument(), 2);
    c->AppendNewTrack();
}

TEST_F(Editors, ScriptFunctionsEditTheCurrentArgumentsTracks) {
    Value* v = CallPrimitive(L"CreateFloatArgLinkCtrl", {});
    // to_controller yields a Control*, which is cast through the interface class to reach
    // ArgLinkCtrl.
    auto* c = static_cast<ArgLinkCtrl*>(static_cast<IArgLinkCtrl*>(v->to_controller()));
    holder->Hold(c);
    EXPECT_EQ(c->ClassID(), kFloatClassId);
    // Reference 0 is the static part, which exists before any track is added.
    EXPECT_NE(c->GetReference(0), nullptr);

    manager.SetCurrentArgument(4);
    host.SetTime(2400);
    // Returns its own argument. The new track takes the current argument 4 and the default name
    // "Event". Neither the current argument nor the slider moves, and the track is not made
    // active.
    EXPECT_EQ(CallPrimitive(L"AppendCurrentArgument", {v}), v);
    ASSERT_EQ(c->NumTracks(), 1);
    EXPECT_EQ(c->GetTrackArgument(0), 4);
    EXPECT_EQ(c->GetTrackName(0), MSTR(L"Event"));
    EXPECT_EQ(manager.GetCurrentArgument(), 4);
    EXPECT_EQ(host.GetTime(), 2400);
    EXPECT_EQ(c->GetActiveTrack(), -1);
    CallPrimitive(L"ActivateCurrentArgument", {v});
    EXPECT_EQ(c->GetActiveTrack(), 0);
    CallPrimitive(L"RemoveCurrentArgument", {v});
    EXPECT_EQ(c->NumTracks(), 0);

    // With argument 0 current the new track stays active.
    manager.SetCurrentArgument(0);
    CallPrimitive(L"AppendCurrentArgument", {v});
    EXPECT_EQ(c->GetActiveTrack(), 0);

    // Other controllers and other values are ignored and handed back.
    Control* plain = NewLinearFloatControl();
    // Each of the three functions, given a plain linear float controller, an integer or undefined,
    // hands that same value back. The plain controller also gains no keys.
    for (Value* other : {MAXControl::intern(plain), Integer::intern(7), static_cast<Value*>(&undefined)}) {
        for (const wchar_t* fn : {L"ActivateCurrentArgument", L"AppendCurrentArgument", L"RemoveCurrentArgument"})
            EXPECT_EQ(CallPrimitive(fn, {other}), other);
    }
    EXPECT_EQ(plain->NumKeys(), 0);
    plain->DeleteMe();
    // A string argument is expected to leave the current argument at the 0 set above.
    CallPrimitive(L"SetCurrentArgument", {new String(L"door")});
    EXPECT_EQ(manager.GetCurrentArgument(), 0);

    const struct {
        const wchar_t* fn;
        Class_ID id;
    } creators[] = {{L"CreatePoint3ArgLinkCtrl", kPoint3ClassId},     {L"CreatePositionArgLinkCtrl", kPositionClassId},
                    {L"CreateRotationArgLinkCtrl", kRotationClassId}, {L"CreateScaleArgLinkCtrl", kScaleClassId},
                    {L"CreateVisibilityArgLinkCtrl", kVisibilityClassId}};
    // Each creator must produce its own class. The result is held so that it is released with the
    // holder.
    for (const auto& row : creators) {
        Control* made = CallPrimitive(row.fn, {})->to_controller();
        EXPECT_EQ(made->ClassID(), row.id);
        holder->Hold(made);
    }
}

TEST_F(Editors, ScriptFunctionsCheckTheirArgumentCountFirst) {
    const struct {
        const wchar_t* fn;
        int wanted;
    } rows[] = {{L"ActivateCurrentArgument", 1},    {L"AppendCurrentArgument", 1},
                {L"RemoveCurrentArgument", 1},      {L"SetCurrentArgument", 1},
                {L"CreateFloatArgLinkCtrl", 0},     {L"CreatePoint3ArgLinkCtrl", 0},
                {L"CreatePositionArgLinkCtrl", 0},  {L"CreateRotationArgLinkCtrl", 0},
                {L"CreateScaleArgLinkCtrl", 0},     {L"CreateVisibilityArgLinkCtrl", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUTF8(row.fn));
        // Builds one argument more than wanted, each an integer 1. For example, SetCurrentArgument
        // gets two arguments and must report wanted 1 and got 2.
        std::vector<Value*> args(std::size_t(row.wanted + 1), Integer::intern(1));
        try {
            CallPrimitive(row.fn, args);
            ADD_FAILURE() << "no argument-count error";
        } catch (const ArgCountError& e) {
            EXPECT_EQ(e.function, MSTR(row.fn));
            EXPECT_EQ(e.wanted, row.wanted);
            EXPECT_EQ(e.got, row.wanted + 1);
        }
    }
    // Every call failed before doing anything: no argument became current and no controller was
    // created.
    EXPECT_EQ(manager.GetCurrentArgument(), -1); // nothing changed
    EXPECT_EQ(manager.NumControllers(), 0u);
}

TEST_F(Editors, ModalEditorEditsTheTrackListLikeAnArtist) {
    auto* c = Make<FloatArgBasedControl>();
    auto* other = Make<PositionArgBasedControl>();
    other->AppendNewTrack();
    other->SetTrackArgument(0, 6);
    INT_PTR result = EditModal(c, [&](MemDialog& dlg) {
        EXPECT_EQ(dlg.GetTitle(), MSTR(L"ArgBased Controller"));
        EXPECT_EQ(dlg.Template().resourceId, IDD_TRACK_DIALOG);
        EXPECT_TRUE(Rows(dlg).empty());
        dlg.Press(IDC_ADD);
        dlg.Press(IDC_ADD);
        EXPECT_EQ(c->NumTracks(), 2);
        // The new second row is selected, and the name field shows its default name.
        EXPECT_EQ(dlg.GetItem(IDC_TRACK_LIST)->GetCurSel(), 1);
        EXPECT_EQ(dlg.GetItem(IDC_NAME_EDIT)->GetText(), MSTR(L"Event"));
        dlg.Type(IDC_NAME_EDIT, L"Door");
        // The selected second track is the active one, so giving it argument 6 makes 6 current as
        // well.
        dlg.Spin(IDC_ARGUMENT_SPIN, 6); // the active track: argument 6 becomes current
        EXPECT_EQ(manager.GetCurrentArgument(), 6);
        EXPECT_EQ(Rows(dlg), (std::vector<MSTR>{L"   0: Event", L"-><6>: Door"}));
        dlg.Select(IDC_TRACK_LIST, 0);
        // 300 characters are typed, but the track keeps only the first 256.
        dlg.Type(IDC_NAME_EDIT, MSTR(300, L'x')); // at most 256 characters
        EXPECT_EQ(c->GetTrackName(0).size(), 256u);
        dlg.Enter(IDC_ARGUMENT_EDIT, L"2");
        EXPECT_EQ(c->GetTrackArgument(0), 2);
        // A double-click makes the track active and its argument current everywhere.
        dlg.DoubleClick(IDC_TRACK_LIST, 0);
        EXPECT_EQ(c->GetActiveTrack(), 0);
        EXPECT_EQ(manager.GetCurrentArgument(), 2);
        // The other controller's track with argument 6 does not become active when argument 2 is
        // made current.
        EXPECT_EQ(other->GetActiveTrack(), -1);
        EXPECT_EQ(Rows(dlg)[0].substr(0, 6), MSTR(L"-><2>:"));
        dlg.Press(IDC_CLEAR_ACTIVE);
        EXPECT_EQ(c->GetActiveTrack(), -1);
        dlg.Select(IDC_TRACK_LIST, 1);
        dlg.Press(IDC_DEL);
        EXPECT_EQ(c->NumTracks(), 1);
        // Deleting the selected last row moves the selection to the row that is now last.
        EXPECT_EQ(dlg.GetItem(IDC_TRACK_LIST)->GetCurSel(), 0); // the last row now
        dlg.Press(IDC_ADD);
        dlg.Press(IDC_ADD);
        dlg.Press(IDC_CLEAR);
        EXPECT_EQ(c->NumTracks(), 0);
        EXPECT_TRUE(Rows(dlg).empty());
        EXPECT_EQ(dlg.GetItem(IDC_NAME_EDIT)->GetText(), MSTR());
        // With the list empty, the name field is cleared and the argument spinner shows 0.
        EXPECT_EQ(dlg.GetISpinner(IDC_ARGUMENT_SPIN)->GetIVal(), 0);
        // Row commands without a selection do nothing.
        dlg.Press(IDC_SET_ACTIVE);
        dlg.Press(IDC_DEL);
        dlg.Type(IDC_NAME_EDIT, L"nobody");
    });
    // The modal result is 1.
    EXPECT_EQ(result, 1); // its close button ends it like a close request
    // Only the holder still depends on the controller.
    EXPECT_EQ(c->NumDependents(), 1); // only the holder: the editor let go
}

TEST_F(Editors, ModalEditorClosesWhenTheSceneStopsUsingTheController) {
    INode* door = host.CreateNode(L"Door");
    // The controller is not held by the holder, so only the node and the open dialog refer to it.
    auto* vis = new VisibilityArgBasedControl(false);
    door->SetVisController(vis);
    bool closedByItself = false;
    INT_PTR result = EditModal(vis, [&](MemDialog& dlg) {
        dlg.Press(IDC_ADD);
        EXPECT_FALSE(dlg.Ended()); // the node still uses it
        // Replacing the node's visibility controller leaves the dialog as the last user, and the
        // dialog ends itself.
        door->SetVisController(NewOnOffControl());
        closedByItself = dlg.Ended();
    });
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(result, 1);
    // Ending the dialog released the controller, so the manager tracks none.
    EXPECT_EQ(manager.NumControllers(), 0u); // released with the dialog
}

TEST_F(Editors, ModalEditorNeedsTheModuleHandle) {
    auto* c = Make<FloatArgBasedControl>();
    // Without a module handle, EditTrackParams opens no dialog and takes no reference, and the
    // class name comes back empty.
    arglink::SetModule(nullptr);
    host.UI().ClearEvents();
    c->EditTrackParams(0, nullptr, L"", nullptr, &host, 0);
    EXPECT_TRUE(host.UI().Events().empty()); // no dialog was shown
    EXPECT_EQ(c->NumDependents(), 1);
    MSTR name;
    c->GetClassName(name);
    EXPECT_EQ(name, MSTR()); // no module, no text
}

TEST_F(Editors, MotionPanelRollupFollowsTheController) {
    auto* c = Make<RotationArgBasedControl>();
    c->AppendNewTrack();
    c->BeginEditParams(&host, 0);
    // The rollup is found by its title, "ArgBased Rotation".
    MemDialog* rollup = host.UI().FindRollup(L"ArgBased Rotation");
    ASSERT_NE(rollup, nullptr);
    EXPECT_EQ(rollup->Template().resourceId, IDD_MOTION_ROLLUP);
    EXPECT_EQ(Rows(*rollup), std::vector<MSTR>{L"-><0>: Event"});
    // Changes made elsewhere show in the list.
    manager.SetCurrentArgument(9);
    EXPECT_EQ(Rows(*rollup), std::vector<MSTR>{L"   0: Event"});
    rollup->Press(IDC_ADD);
    EXPECT_EQ(c->NumTracks(), 2);
    // A second BeginEditParams replaces the rollup.
    c->BeginEditParams(&host, 0);
    // The second BeginEditParams leaves exactly one rollup on the command panel.
    EXPECT_EQ(host.UI().Rollups(RollupPanel::CommandPanel).size(), 1u);
    c->EndEditParams(&host, 0);
    EXPECT_TRUE(host.UI().Rollups(RollupPanel::CommandPanel).empty());
    // EndEditParams removes the rollup and lets go of the controller, leaving only the holder as a
    // dependent.
    EXPECT_EQ(c->NumDependents(), 1);
}

} // namespace
} // namespace arglink_test
