// The library's ten script functions. Each checks its argument count first; a
// value that is no controller of the six kinds is ignored.
#include "ArgBasedManager.h"
#include "ArgLinkIds.h"
#include "ControllerKinds.h"
#include "maxsdk/Script.h"

namespace {

// The argument as one of our controllers, or null (other controllers, other
// values and undefined alike).
ArgLinkCtrl* AsArgLink(Value* v) {
    // to_controller throws ConversionError for values that are not controllers; catching it here
    // makes every function ignore such arguments instead of raising.
    Control* c = nullptr;
    try {
        c = v->to_controller();
    } catch (const ConversionError&) {
        return nullptr;
    }
    // Only class ids accepted by IsArgLinkClass are cast, and the cast goes through IArgLinkCtrl
    // to reach ArgLinkCtrl.
    return c && arglink::IsArgLinkClass(c->ClassID()) ? static_cast<ArgLinkCtrl*>(static_cast<IArgLinkCtrl*>(c))
                                                       : nullptr;
}

template <class Kind>
Value* Create() {
    // Passing false builds a fresh static controller, and intern wraps the new controller as a
    // script value.
    return MAXControl::intern(new Kind(false));
}

} // namespace

def_visible_primitive(ActivateCurrentArgument, "ActivateCurrentArgument");
Value* ActivateCurrentArgument_cf(Value** arg_list, int count) {
    check_arg_count(ActivateCurrentArgument, 1, count);
    if (ArgLinkCtrl* c = AsArgLink(arg_list[0])) c->ActivateCurrentArgument();
    // Each function returns its argument unchanged, including when the argument was ignored.
    return arg_list[0];
}

def_visible_primitive(AppendCurrentArgument, "AppendCurrentArgument");
Value* AppendCurrentArgument_cf(Value** arg_list, int count) {
    check_arg_count(AppendCurrentArgument, 1, count);
    if (ArgLinkCtrl* c = AsArgLink(arg_list[0])) {
        ArgBasedManager& manager = ArgBasedManager::Get();
        // The current argument is read before appending, because AppendNewTrack makes 0 current;
        // it is then stored on the new track and restored. Example: with 7 current, the new track
        // gets 7 and 7 is current again afterwards.
        const int argument = manager.GetCurrentArgument();
        const int index = c->AppendNewTrack(); // makes argument 0 current meanwhile
        // A negative index is treated as no track added, and the remaining steps are skipped.
        if (index >= 0) {
            c->StoreTrackArgument(index, argument);
            // Validate runs only after the argument has been stored on the new track.
            c->Validate();
            manager.SetCurrentArgument(argument);
        }
    }
    return arg_list[0];
}

def_visible_primitive(RemoveCurrentArgument, "RemoveCurrentArgument");
Value* RemoveCurrentArgument_cf(Value** arg_list, int count) {
    check_arg_count(RemoveCurrentArgument, 1, count);
    if (ArgLinkCtrl* c = AsArgLink(arg_list[0])) c->RemoveCurrentArgument();
    return arg_list[0];
}

def_visible_primitive(SetCurrentArgument, "SetCurrentArgument");
Value* SetCurrentArgument_cf(Value** arg_list, int count) {
    check_arg_count(SetCurrentArgument, 1, count);
    try {
        // A failed conversion is swallowed, and the argument is returned either way.
        const int argument = arg_list[0]->to_int();
        ArgBasedManager::Get().SetCurrentArgument(argument);
    } catch (const ConversionError&) {
        // not a number: nothing to select
    }
    return arg_list[0];
}

def_visible_primitive(CreateFloatArgLinkCtrl, "CreateFloatArgLinkCtrl");
Value* CreateFloatArgLinkCtrl_cf(Value**, int count) {
    // The create functions take no arguments, and each call returns a new controller of its kind.
    check_arg_count(CreateFloatArgLinkCtrl, 0, count);
    return Create<FloatArgBasedControl>();
}

def_visible_primitive(CreatePoint3ArgLinkCtrl, "CreatePoint3ArgLinkCtrl");
Value* CreatePoint3ArgLinkCtrl_cf(Value**, int count) {
    check_arg_count(CreatePoint3ArgLinkCtrl, 0, count);
    return Create<Point3ArgBasedControl>();
}

def_visible_primitive(CreatePositionArgLinkCtrl, "CreatePositionArgLinkCtrl");
Value* CreatePositionArgLinkCtrl_cf(Value**, int count) {
    check_arg_count(CreatePositionArgLinkCtrl, 0, count);
    return Create<PositionArgBasedControl>();
}

def_visible_primitive(CreateRotationArgLinkCtrl, "CreateRotationArgLinkCtrl");
Value* CreateRotationArgLinkCtrl_cf(Value**, int count) {
    check_arg_count(CreateRotationArgLinkCtrl, 0, count);
    return Create<RotationArgBasedControl>();
}

def_visible_primitive(CreateScaleArgLinkCtrl, "CreateScaleArgLinkCtrl");
Value* CreateScaleArgLinkCtrl_cf(Value**, int count) {
    check_arg_count(CreateScaleArgLinkCtrl, 0, count);
    return Create<ScaleArgBasedControl>();
}

def_visible_primitive(CreateVisibilityArgLinkCtrl, "CreateVisibilityArgLinkCtrl");
Value* CreateVisibilityArgLinkCtrl_cf(Value**, int count) {
    check_arg_count(CreateVisibilityArgLinkCtrl, 0, count);
    return Create<VisibilityArgBasedControl>();
}
