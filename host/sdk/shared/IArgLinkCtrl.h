#pragma once
// The argument-keyed controllers' interface. The controllers hold one track
// controller per animation argument plus a static controller carrying the base
// value. A caller recognises the six controller kinds by class identifier and then
// uses the object through this interface (it has no interface identifier).
#include "maxsdk/Control.h"

// The class ids of the six kinds (float, point, position, rotation, scale and
// visibility), the only way callers recognise them.
inline constexpr Class_ID ARGLINK_FLOAT_CLASS_ID(0x1b0625f8, 0x361664d0);
inline constexpr Class_ID ARGLINK_POINT3_CLASS_ID(0x6a5a1cab, 0x6bd85e24);
inline constexpr Class_ID ARGLINK_POSITION_CLASS_ID(0x3b161dd3, 0x1d9d3b2d);
inline constexpr Class_ID ARGLINK_ROTATION_CLASS_ID(0x7a723e19, 0x0c697fdc);
inline constexpr Class_ID ARGLINK_SCALE_CLASS_ID(0x3c9d7349, 0x733a0bf4);
inline constexpr Class_ID ARGLINK_VISIBILITY_CLASS_ID(0x7c794ae7, 0x37f96760);

class IArgLinkCtrl : public Control {
public:
    // Evaluates the static controller at time 0 into value (empty validity).
    virtual void GetStaticValue(void* value, GetSetMethod method) = 0;
    // Sets track index at t so that, relative to the static value, it carries value.
    virtual void SetTrackValue(int index, TimeValue t, void* value) = 0;
    virtual void SetDisabled(bool disabled) = 0;
    virtual bool IsDisabled() = 0;
    virtual int NumTracks() = 0;
    // Null when index is out of range.
    virtual Control* GetTrackController(int index) = 0;
    // Returns the new track's index, -1 for a null controller.
    virtual int AppendTrack(Control* controller) = 0;
    virtual int AppendNewTrack() = 0;
    virtual bool RemoveTrack(int index) = 0;
    virtual int GetActiveTrack() = 0;
    virtual void SetActiveTrack(int index) = 0;
    // Empty when index is out of range.
    virtual WStr GetTrackName(int index) = 0;
    // -1 when index is out of range.
    virtual int GetTrackArgument(int index) = 0;
    virtual bool SetTrackName(int index, const WStr& name) = 0;
    virtual bool SetTrackArgument(int index, int argument) = 0;
    virtual void ActivateCurrentArgument() = 0;
    virtual bool RemoveCurrentArgument() = 0;

    // Supplied by each controller kind.
    virtual IArgLinkCtrl* CreateSameKind() = 0;
    virtual Control* CreateDefaultTrackController() = 0;
};

inline bool IsArgLinkCtrlClass(Class_ID id) {
    return id == ARGLINK_FLOAT_CLASS_ID || id == ARGLINK_POINT3_CLASS_ID || id == ARGLINK_POSITION_CLASS_ID ||
           id == ARGLINK_ROTATION_CLASS_ID || id == ARGLINK_SCALE_CLASS_ID || id == ARGLINK_VISIBILITY_CLASS_ID;
}

// The controller as an argument-keyed controller, or null when it is of another class.
inline IArgLinkCtrl* GetArgLinkCtrl(Control* c) {
    return c && IsArgLinkCtrlClass(c->ClassID()) ? static_cast<IArgLinkCtrl*>(c) : nullptr;
}
