/*
 * Implements the material attribute: its host identity, its editor dialog, cloning, and the
 * chunked save and load of its description. It also provides helpers that find, add, remove and
 * assign attributes on materials, and the descriptor through which the host creates them.
 * SetMaterialByName is the route by which catalogue descriptions reach an attribute, through
 * assignCatalogue, which keeps the user uniforms.
 */
#include "MaterialAttrib.h"

#include <cstdint>

#include "CatalogueReader.h"
#include "LibStrings.h"
#include "MaterialDlg.h"
#include "MaterialsList.h"
#include "maxsdk/SaveLoad.h"

namespace chunks = MaterialAttribChunks;

// The dialog is built with the attribute and is given a reference to it, so one dialog belongs to
// one attribute for its whole life.
MaterialAttrib::MaterialAttrib() : dlg_(std::make_unique<MaterialDlg>(*this)) {}

MaterialAttrib::~MaterialAttrib() = default;

void MaterialAttrib::GetClassName(MSTR& s) { s = GetString(IDS_ATTRIB_NAME); }

MSTR MaterialAttrib::SubAnimName(int) { return GetString(IDS_ATTRIB_TITLE); }

// Every call reuses the same dialog; Show removes any page it showed before adding the new one.
ParamDlg* MaterialAttrib::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    dlg_->Show(hwMtlEdit, imp);
    return dlg_.get();
}

// After BaseClone, the whole description is copied, artist choices and user uniforms included; the
// clone builds its own dialog.
RefTargetHandle MaterialAttrib::Clone(RemapDir& remap) {
    auto* copy = new MaterialAttrib();
    BaseClone(this, copy, remap);
    copy->desc_ = desc_;
    return copy;
}

namespace {

// Only the result of Write is returned; the count of bytes written is not checked, and the chunk
// is closed even when Write fails.
IOResult writeChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
    ULONG written = 0;
    isave->BeginChunk(id);
    IOResult r = isave->Write(data, size, &written);
    isave->EndChunk();
    return r;
}

IOResult writeStringChunk(ISave* isave, USHORT id, const std::string& utf8) {
    isave->BeginChunk(id);
    IOResult r = isave->WriteWString(FromUTF8(utf8));
    isave->EndChunk();
    return r;
}

IOResult readBytes(ILoad* iload, void* data, ULONG size) {
    ULONG read = 0;
    return iload->Read(data, size, &read);
}

IOResult readUTF8(ILoad* iload, std::string& out) {
    MSTR text;
    IOResult r = iload->ReadWStringChunk(text);
    out = ToUTF8(text);
    return r;
}

} // namespace

IOResult MaterialAttrib::Save(ISave* isave) {
    const std::int32_t version = chunks::kFormatVersion;
    const std::uint8_t opacity = std::uint8_t(desc_.opacityCode & 0xff);
    const std::uint8_t depthBias = desc_.depthBiasFlag ? 1 : 0;
    const std::uint8_t shadows[3] = {std::uint8_t(desc_.shadowCasterFlag ? 1 : 0), 0,
                                     std::uint8_t(desc_.onlyShadowCasterFlag ? 1 : 0)};
    // The initializer list runs every write in chunk order before the loop checks any result, then
    // returns the first failure.
    for (IOResult r : {writeChunk(isave, chunks::kVersion, &version, 4),
                       writeStringChunk(isave, chunks::kName, catalogueName(desc_.materialName)),
                       writeStringChunk(isave, chunks::kUserUniforms, desc_.userText),
                       writeChunk(isave, chunks::kOpacity, &opacity, 1),
                       writeChunk(isave, chunks::kDepthBias, &depthBias, 1),
                       writeChunk(isave, chunks::kShadows, shadows, 3),
                       writeChunk(isave, chunks::kDecal, &desc_.decalOrder, 1)})
        if (r != IO_OK) return r;
    return IO_OK;
}

IOResult MaterialAttrib::Load(ILoad* iload) {
    std::int32_t version = 0;
    IOResult r;
    // Chunk order matters: the name chunk assigns a whole catalogue description, which resets
    // opacity, depth bias, shadow flags and decal order, so only chunks after it override those.
    while ((r = iload->OpenChunk()) == IO_OK) {
        IOResult res = IO_OK;
        switch (iload->CurChunkID()) {
        case chunks::kVersion: res = readBytes(iload, &version, 4); break;
        case chunks::kName: {
            std::string name;
            res = readUTF8(iload, name);
            // An unknown name makes SetMaterialByName return false and leaves the description as
            // it was; the result is not checked.
            if (res == IO_OK) SetMaterialByName(*this, catalogueName(name));
            break;
        }
        case chunks::kUserUniforms: res = readUTF8(iload, desc_.userText); break;
        // The version-3 chunks are read only when a version chunk holding 3 came earlier;
        // otherwise nothing is read and CloseChunk moves past them, as for unknown ids.
        case chunks::kOldString:
            if (version == chunks::kOldFormatVersion) {
                std::string ignored;
                res = readUTF8(iload, ignored);
            }
            break;
        case chunks::kOldBytes:
            if (version == chunks::kOldFormatVersion) {
                std::uint8_t ignored[27];
                res = readBytes(iload, ignored, sizeof ignored);
            }
            break;
        case chunks::kOpacity: {
            std::uint8_t code = 0;
            res = readBytes(iload, &code, 1);
            // setOpacity refuses codes outside 0 ... 3, so such a byte keeps the catalogue's
            // opacity.
            if (res == IO_OK) desc_.setOpacity(code);
            break;
        }
        case chunks::kDepthBias: {
            std::uint8_t on = 0;
            res = readBytes(iload, &on, 1);
            if (res == IO_OK) desc_.depthBiasFlag = on != 0;
            break;
        }
        case chunks::kShadows: {
            std::uint8_t shadows[3] = {};
            res = readBytes(iload, shadows, 3);
            if (res == IO_OK) {
                desc_.shadowCasterFlag = shadows[0] != 0;
                desc_.onlyShadowCasterFlag = shadows[2] != 0;
            }
            break;
        }
        // Read straight into the field, so any saved byte value is kept as it is.
        case chunks::kDecal: res = readBytes(iload, &desc_.decalOrder, 1); break;
        default: break;
        }
        iload->CloseChunk();
        if (res != IO_OK) return res;
    }
    // IO_END from OpenChunk is the normal end of the data; any other result is passed on.
    return r == IO_END ? IO_OK : r;
}

// ---- operations on materials ----

MaterialAttrib* FindMaterialAttrib(Animatable* material) {
    ICustAttribContainer* cc = material ? material->GetCustAttribContainer() : nullptr;
    // Only the class id is checked before the cast; the first match in container order wins.
    for (int i = 0; cc && i < cc->GetNumCustAttribs(); ++i)
        if (CustAttrib* ca = cc->GetCustAttrib(i); ca && ca->ClassID() == MATERIAL_ATTRIB_CLASS_ID)
            return static_cast<MaterialAttrib*>(ca);
    return nullptr;
}

bool HasMaterialAttrib(Animatable* material) { return FindMaterialAttrib(material) != nullptr; }

MaterialAttrib* EnsureMaterialAttrib(Animatable* material) {
    if (!material) return nullptr;
    if (MaterialAttrib* found = FindMaterialAttrib(material)) return found;
    if (!material->GetCustAttribContainer()) material->AllocCustAttribContainer();
    auto* attrib = new MaterialAttrib();
    // If the catalogue has no "default", the new attribute keeps a fresh description's defaults.
    SetMaterialByName(*attrib, "default");
    material->GetCustAttribContainer()->AppendCustAttrib(attrib);
    return attrib;
}

void RemoveMaterialAttribs(Animatable* material) {
    ICustAttribContainer* cc = material ? material->GetCustAttribContainer() : nullptr;
    // Walks from the last index down, so removing entry i does not shift the entries still to
    // visit.
    for (int i = cc ? cc->GetNumCustAttribs() - 1 : -1; i >= 0; --i)
        if (CustAttrib* ca = cc->GetCustAttrib(i); ca && ca->ClassID() == MATERIAL_ATTRIB_CLASS_ID)
            cc->RemoveCustAttrib(i);
}

bool SetMaterialByName(MaterialAttrib& attrib, const std::string& name) {
    struct Alias {
        const char* name;
        const char* catalogueName;
        bool shadows;
    };
    static constexpr Alias kAliases[] = {
        {"building_no_shadow", "building", false},
        {"default_no_shadow", "default", false},
        {"only_shadow", "default", true},
    };
    // Aliases are matched first and exactly, so a catalogue key equal to an alias name is never
    // assigned through this function.
    for (const Alias& alias : kAliases) {
        if (name != alias.name) continue;
        const MaterialDesc* found = FindMaterial(alias.catalogueName);
        if (!found) return false;
        attrib.desc().assignCatalogue(*found);
        // The alias's one setting goes to both flags: the no-shadow aliases clear both,
        // "only_shadow" sets both.
        attrib.desc().shadowCasterFlag = alias.shadows;
        attrib.desc().onlyShadowCasterFlag = alias.shadows;
        return true;
    }
    const MaterialDesc* found = FindMaterial(name);
    if (found) attrib.desc().assignCatalogue(*found);
    return found != nullptr;
}

// ---- class descriptor ----

namespace {

class MaterialAttribClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    // Converted to Animatable* before becoming void*, so the host gets the address of that base.
    void* Create(BOOL) override { return static_cast<Animatable*>(new MaterialAttrib()); }
    const MCHAR* ClassName() override { return GetString(IDS_ATTRIB_NAME); }
    SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
    Class_ID ClassID() override { return MATERIAL_ATTRIB_CLASS_ID; }
    const MCHAR* Category() override { return GetString(IDS_CATEGORY); }
    const MCHAR* InternalName() override { return _M("MaterialAttrib"); }
    HINSTANCE HInstance() override { return LibInstance(); }
};

} // namespace

ClassDesc2* GetMaterialAttribDesc() {
    static MaterialAttribClassDesc desc;
    return &desc;
}
