#pragma once
// The material attribute: a custom attribute on a host material carrying a copy of
// one catalogue description plus the artist's choices (opacity, decal order, depth
// bias, shadow flags, user uniforms). The exporter finds it by class id and reads
// it through IMaterialAttrib / IMaterialDesc.
//
// Scene-file chunks, in this order:
//   0x1000 int32 format version (5)
//   0x1010 the description's name as a wide string ("metal", "Concrete", "Ground",
//          "Grass" and "billboard" are written as "default")
//   0x1020 the user uniforms as a wide string
//   0x1050 1 byte opacity code, 0x1060 1 byte depth bias,
//   0x1070 3 bytes shadow caster, reserved 0, shadow caster only,
//   0x1080 1 byte decal order.
// Loading assigns the catalogue material named by 0x1010 (a name the catalogue
// lacks leaves the description as it was), then the later chunks override the
// artist's choices. Version-3 data also has 0x1030 (a wide string) and 0x1040 (27
// bytes), both ignored. Unknown chunks are skipped; a chunk shorter than its value,
// or holding chunks instead of bytes, makes Load fail with IO_ERROR (the scene is
// damaged); an opacity byte outside 0 ... 3 keeps the catalogue's opacity.
#include <memory>
#include <string>

#include "MaterialDesc.h"
#include "maxsdk/ClassDesc.h"
#include "shared/IMaterialAttrib.h"

class MaterialDlg;

class MaterialAttrib : public IMaterialAttrib {
public:
    MaterialAttrib();
    ~MaterialAttrib() override;

    // ---- IMaterialAttrib ----
    IMaterialDesc* getDesc() override { return &desc_; }
    bool isNodeAllowed(const char* nodeClass) override { return desc_.allowsNode(nodeClass); }
    bool isObjectAllowed(int objectKind) override { return desc_.allowsObject(objectKind); }
    IMaterialDesc* getDescExt() override { return &desc_; }
    MaterialDescExt& desc() { return desc_; }

    // ---- host ----
    Class_ID ClassID() override { return MATERIAL_ATTRIB_CLASS_ID; }
    void GetClassName(MSTR& s) override;
    const MCHAR* GetName(bool localName = false) override { return _M("Material"); }
    int NumSubs() override { return 0; }
    MSTR SubAnimName(int i) override;
    // One reference slot, a formality of the host: the tool never fills it.
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref_ : nullptr; }
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    bool CheckCopyAttribTo(ICustAttribContainer* to) override { return true; }
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) ref_ = rtarg;
    }

private:
    std::unique_ptr<MaterialDlg> dlg_; // created with the attribute, reused by every CreateParamDlg
    MaterialDescExt desc_;
    RefTargetHandle ref_ = nullptr;
};

// Chunk ids and the format version of the attribute's save data.
namespace MaterialAttribChunks {
constexpr USHORT kVersion = 0x1000;
constexpr USHORT kName = 0x1010;
constexpr USHORT kUserUniforms = 0x1020;
constexpr USHORT kOldString = 0x1030; // version 3 only
constexpr USHORT kOldBytes = 0x1040;  // version 3 only, 27 bytes
constexpr USHORT kOpacity = 0x1050;
constexpr USHORT kDepthBias = 0x1060;
constexpr USHORT kShadows = 0x1070;
constexpr USHORT kDecal = 0x1080;
constexpr int kFormatVersion = 5;
constexpr int kOldFormatVersion = 3;
} // namespace MaterialAttribChunks

// Operations on any animatable with a custom-attribute container (a material).
// The first attribute of this class in the container, or null (also for null).
MaterialAttrib* FindMaterialAttrib(Animatable* material);
bool HasMaterialAttrib(Animatable* material);
// The found attribute, or a new one assigned the catalogue material "default" and
// appended to the container (created when missing). Null only for null.
MaterialAttrib* EnsureMaterialAttrib(Animatable* material);
// Deletes every attribute of this class from the container.
void RemoveMaterialAttribs(Animatable* material);
// Assigns a catalogue material. "building_no_shadow" and "default_no_shadow" take
// "building" and "default" without shadows, "only_shadow" takes "default" as a
// shadow caster only. False when the catalogue has no such material (the
// description is unchanged). The user uniforms are kept.
bool SetMaterialByName(MaterialAttrib& attrib, const std::string& name);

ClassDesc2* GetMaterialAttribDesc();
