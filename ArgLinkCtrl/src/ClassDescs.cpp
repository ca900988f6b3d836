/*
 * Defines the host class descriptors of the library and the index lookup the host uses to
 * enumerate them. One template, KindClassDesc, serves all six controller kinds, which differ only
 * in the class id, superclass, name string and internal name passed at construction. The utility
 * plug-in and the manager have their own descriptors, which hand out singletons instead of new
 * objects. All eight descriptors are file-scope objects, and GetClassDesc maps indices 0 to 7 onto
 * them in a fixed order.
 */
#include "ClassDescs.h"

#include "ArgBasedManager.h"
#include "ArgLinkIds.h"
#include "ArgLinkStrings.h"
#include "ArgToolbar.h"
#include "ControllerKinds.h"

namespace arglink {

namespace {

// A controller kind: public, no category, created with the host's loading flag.
template <class Kind>
class KindClassDesc : public ClassDesc2 {
public:
    KindClassDesc(Class_ID id, SClass_ID superId, int nameId, const MCHAR* internalName)
        : id_(id), superId_(superId), nameId_(nameId), internalName_(internalName) {}
    int IsPublic() override { return 1; }
    // Each call builds a new controller, and the host's loading flag becomes the constructor's
    // bool, so no static controller is made while loading. The pointer is returned as Animatable*
    // so the void* converts back through that base.
    void* Create(BOOL loading) override { return static_cast<Animatable*>(new Kind(loading != 0)); }
    const MCHAR* ClassName() override { return GetString(nameId_); }
    SClass_ID SuperClassID() override { return superId_; }
    Class_ID ClassID() override { return id_; }
    const MCHAR* Category() override { return _M(""); }
    const MCHAR* InternalName() override { return internalName_; }
    HINSTANCE HInstance() override { return Module(); }

private:
    Class_ID id_;
    SClass_ID superId_;
    int nameId_;
    const MCHAR* internalName_;
};

class ArgBasedGUPClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    // Every Create returns the same static ArgBasedGUP, so the host never gets a fresh instance,
    // and that object's DeleteThis does nothing.
    void* Create(BOOL) override { return static_cast<GUP*>(&ArgBasedGUP::Instance()); }
    const MCHAR* ClassName() override { return GetString(IDS_GUP_NAME); }
    SClass_ID SuperClassID() override { return GUP_CLASS_ID; }
    Class_ID ClassID() override { return kGupClassId; }
    const MCHAR* Category() override { return GetString(IDS_CATEGORY); }
    const MCHAR* InternalName() override { return _M("ArgBased UI"); }
    HINSTANCE HInstance() override { return Module(); }
};

// The manager's descriptor also answers for the manager itself.
class ArgBasedManagerClassDesc : public ClassDesc2, public IArgBasedManager {
public:
    int IsPublic() override { return 1; }
    // Create hands back the single ArgBasedManager rather than a new object, cast through
    // Animatable* like the controller kinds.
    void* Create(BOOL) override { return static_cast<Animatable*>(&ArgBasedManager::Get()); }
    const MCHAR* ClassName() override { return _M("ArgBased Manager"); }
    SClass_ID SuperClassID() override { return CTRL_USERTYPE_CLASS_ID; }
    Class_ID ClassID() override { return kManagerClassId; }
    const MCHAR* Category() override { return _M(""); }
    const MCHAR* InternalName() override { return _M("ArgBased Manager"); }
    HINSTANCE HInstance() override { return Module(); }
    // Both argument calls forward to the manager singleton, so callers going through this
    // descriptor see the same current argument as the toolbar.
    int GetCurrentArgument() override { return ArgBasedManager::Get().GetCurrentArgument(); }
    void SetCurrentArgument(int argument) override { ArgBasedManager::Get().SetCurrentArgument(argument); }
};

ArgBasedGUPClassDesc gupDesc;
KindClassDesc<FloatArgBasedControl> floatDesc(kFloatClassId, CTRL_FLOAT_CLASS_ID, IDS_FLOAT_NAME, _M("ArgBased Float"));
KindClassDesc<Point3ArgBasedControl> point3Desc(kPoint3ClassId, CTRL_POINT3_CLASS_ID, IDS_POINT3_NAME,
                                                _M("ArgBased Point3"));
KindClassDesc<PositionArgBasedControl> positionDesc(kPositionClassId, CTRL_POSITION_CLASS_ID, IDS_POSITION_NAME,
                                                    _M("ArgBased Position"));
KindClassDesc<RotationArgBasedControl> rotationDesc(kRotationClassId, CTRL_ROTATION_CLASS_ID, IDS_ROTATION_NAME,
                                                    _M("ArgBased Rotation"));
KindClassDesc<ScaleArgBasedControl> scaleDesc(kScaleClassId, CTRL_SCALE_CLASS_ID, IDS_SCALE_NAME,
                                              _M("ArgBased Scale"));
// Visibility shares the float superclass with the float kind but has its own class id, name and
// internal name.
KindClassDesc<VisibilityArgBasedControl> visibilityDesc(kVisibilityClassId, CTRL_FLOAT_CLASS_ID,
                                                        IDS_VISIBILITY_NAME, _M("ArgBased Visibility"));
ArgBasedManagerClassDesc managerDesc;

} // namespace

// The indices here must stay in step with kNumClasses and the order listed in ClassDescs.h; any
// other index, negative ones included, returns null.
ClassDesc* GetClassDesc(int i) {
    switch (i) {
    case 0: return &gupDesc;
    case 1: return &floatDesc;
    case 2: return &point3Desc;
    case 3: return &positionDesc;
    case 4: return &rotationDesc;
    case 5: return &scaleDesc;
    case 6: return &visibilityDesc;
    case 7: return &managerDesc;
    default: return nullptr;
    }
}

} // namespace arglink
