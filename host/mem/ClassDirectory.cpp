// The class directory with the host's own classes registered.
#include "mem/ClassDirectory.h"

#include "mem/Controllers.h"
#include "mem/Factories.h"
#include "mem/Objects.h"

namespace {

// A descriptor of one of the host's own classes.
class BuiltinClassDesc : public ClassDesc2 {
public:
    // Keeps the name pointer, not a copy, so the string must outlive the descriptor; every caller
    // here passes a literal. Create forwards the loading flag to the stored factory.
    BuiltinClassDesc(const MCHAR* name, SClass_ID sid, Class_ID cid, std::function<void*(BOOL)> create)
        : name_(name), sid_(sid), cid_(cid), create_(std::move(create)) {}
    // Every built-in is public, in category "Standard", and uses its class name as its internal
    // name, so FindClassByName matches it by that name.
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override { return create_(loading); }
    const MCHAR* ClassName() override { return name_; }
    SClass_ID SuperClassID() override { return sid_; }
    Class_ID ClassID() override { return cid_; }
    const MCHAR* Category() override { return _M("Standard"); }
    const MCHAR* InternalName() override { return name_; }

private:
    const MCHAR* name_;
    SClass_ID sid_;
    Class_ID cid_;
    std::function<void*(BOOL)> create_;
};

// A null name never matches.
bool EqualName(const MCHAR* a, const MSTR& b) { return a && b == a; }

} // namespace

// builtins_ owns each built-in descriptor, and AddClass lists it. Registration order sets the Get
// indices and decides which entry a lookup finds first. A second entry with an already-registered
// (superclass, class id) pair would stay owned but unlisted, since AddClass refuses it.
MemClassDirectory::MemClassDirectory() {
    auto add = [this](const MCHAR* name, SClass_ID sid, Class_ID cid, std::function<void*(BOOL)> create) {
        builtins_.push_back(std::make_unique<BuiltinClassDesc>(name, sid, cid, std::move(create)));
        AddClass(builtins_.back().get());
    };
    add(_M("LinearFloat"), CTRL_FLOAT_CLASS_ID, LININTERP_FLOAT_CLASS_ID, [](BOOL) { return NewLinearFloatControl(); });
    add(_M("LinearPosition"), CTRL_POSITION_CLASS_ID, LININTERP_POSITION_CLASS_ID, [](BOOL) { return NewLinearPositionControl(); });
    add(_M("LinearRotation"), CTRL_ROTATION_CLASS_ID, LININTERP_ROTATION_CLASS_ID, [](BOOL) { return NewLinearRotationControl(); });
    add(_M("LinearScale"), CTRL_SCALE_CLASS_ID, LININTERP_SCALE_CLASS_ID, [](BOOL) { return NewLinearScaleControl(); });
    add(_M("BezierPoint3"), CTRL_POINT3_CLASS_ID, HYBRIDINTERP_POINT3_CLASS_ID, [](BOOL) { return NewBezierPoint3Control(); });
    // Shares its superclass with LinearFloat but has a different class id, so both are registered.
    add(_M("OnOff"), CTRL_FLOAT_CLASS_ID, ONOFF_CONTROL_CLASS_ID, [](BOOL) { return NewOnOffControl(); });
    // The only factory that passes the loading flag on to the object it makes.
    add(_M("PRS"), CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID, [](BOOL loading) { return new PRSControl(PRS_CONTROL_CLASS_ID, loading != 0); });
    add(_M("Editable_Mesh"), GEOMOBJECT_CLASS_ID, TRIOBJ_CLASS_ID, [](BOOL) { return CreateNewTriObject(); });
    add(_M("SplineShape"), SHAPE_CLASS_ID, SPLINESHAPE_CLASS_ID, [](BOOL) { return new SplineShapeObject(); });
    add(_M("Dummy"), HELPER_CLASS_ID, DUMMY_CLASS_ID, [](BOOL) { return NewDummyObject(); });
    add(_M("Point"), HELPER_CLASS_ID, POINTHELP_CLASS_ID, [](BOOL) { return NewPointHelperObject(); });
    add(_M("BoneGeometry"), GEOMOBJECT_CLASS_ID, BONE_OBJ_CLASSID, [](BOOL) { return NewBoneObject(); });
    add(_M("Targetobject"), GEOMOBJECT_CLASS_ID, TARGET_CLASS_ID, [](BOOL) { return NewTargetObject(); });
    add(_M("Skin"), OSM_CLASS_ID, SKIN_CLASSID, [](BOOL) { return NewSkinModifier(); });
    add(_M("Edit_Mesh"), OSM_CLASS_ID, EDIT_MESH_MOD_CLASS_ID, [](BOOL) { return NewEditMeshModifier(); });
    add(_M("XForm"), OSM_CLASS_ID, XFORM_MOD_CLASS_ID, [](BOOL) { return new XFormModifier(); });
    add(_M("Omnilight"), LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID, [](BOOL) { return NewStandardLight(OMNI_LIGHT_CLASS_ID); });
    add(_M("targetSpot"), LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID, [](BOOL) { return NewStandardLight(SPOT_LIGHT_CLASS_ID); });
    add(_M("freeSpot"), LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID, [](BOOL) { return NewStandardLight(FSPOT_LIGHT_CLASS_ID); });
    add(_M("Directionallight"), LIGHT_CLASS_ID, DIR_LIGHT_CLASS_ID, [](BOOL) { return NewStandardLight(DIR_LIGHT_CLASS_ID); });
    add(_M("Standardmaterial"), MATERIAL_CLASS_ID, DMTL_CLASS_ID, [](BOOL) { return NewStandardMaterial(); });
    add(_M("Multimaterial"), MATERIAL_CLASS_ID, MULTI_CLASS_ID, [](BOOL) { return NewMultiMaterial(0); });
    add(_M("DeckMaterial"), MATERIAL_CLASS_ID, DECK_MTL_CLASS_ID, [](BOOL) { return NewDeckMaterial(); });
    add(_M("Bitmaptexture"), TEXMAP_CLASS_ID, BMTEX_CLASS_ID, [](BOOL) { return NewBitmapTex(); });
    add(_M("CompositeTexturemap"), TEXMAP_CLASS_ID, COMPOSITE_CLASS_ID, [](BOOL) { return NewCompositeMap(1); });
    add(_M("StandardUVGen"), UVGEN_CLASS_ID, STDUV_CLASS_ID, [](BOOL) { return NewStdUVGen(); });
    add(_M("Blinn"), SHADER_CLASS_ID, BLINN_SHADER_CLASS_ID, [](BOOL) { return NewBlinnShader(); });
}

MemClassDirectory::~MemClassDirectory() = default;

// Returns null for an index outside [0, Count()).
ClassDesc* MemClassDirectory::Get(int i) { return i >= 0 && i < Count() ? classes_[std::size_t(i)] : nullptr; }

// Linear search in registration order; the first match wins.
ClassDesc* MemClassDirectory::FindClass(SClass_ID superID, Class_ID classID) {
    for (ClassDesc* cd : classes_)
        if (cd->SuperClassID() == superID && cd->ClassID() == classID) return cd;
    return nullptr;
}

// Falls back to the class name only when the internal name is null. For example, a descriptor with
// internal name "Foo" and class name "Bar" is not found by "Bar".
ClassDesc* MemClassDirectory::FindClassByName(const MSTR& name) {
    for (ClassDesc* cd : classes_)
        if (EqualName(cd->InternalName(), name) || (!cd->InternalName() && EqualName(cd->ClassName(), name))) return cd;
    return nullptr;
}

// Refuses null and any descriptor whose (superclass, class id) pair is already listed, returning
// false. Listing does not transfer ownership.
bool MemClassDirectory::AddClass(ClassDesc* cd) {
    if (!cd || FindClass(cd->SuperClassID(), cd->ClassID())) return false;
    classes_.push_back(cd);
    return true;
}

// Erases every occurrence of the pointer without deleting it. A pointer that is not listed is a
// no-op.
void MemClassDirectory::RemoveClass(ClassDesc* cd) { std::erase(classes_, cd); }
