// Standard, multi/sub-object and deck materials, the Blinn shader, bitmap maps and
// their texture coordinates.
#include <cmath>

#include "maxsdk/Interface.h"
#include "maxsdk/ParamBlock.h"
#include "mem/Factories.h"
#include "mem/ParamBlock.h"
#include "mem/WithParamBlock.h"

namespace {

// Falls back to time 0 when there is no core interface, so the time-less colour getters work
// without a running host.
TimeValue Now() { return GetCOREInterface() ? GetCOREInterface()->GetTime() : 0; }

// The order defines the meaning of each standard-material slot index. Every table in MapsBlock
// uses it.
const MCHAR* const kSlotNames[STD2_NMAX_TEXMAPS] = {
    _M("Ambient Color"), _M("Diffuse Color"), _M("Specular Color"), _M("Specular Level"),
    _M("Glossiness"),    _M("Self-Illumination"), _M("Opacity"),  _M("Filter Color"),
    _M("Bump"),          _M("Reflection"),    _M("Refraction"),   _M("Displacement"),
};

// ---- Blinn shader ----

enum ShaderParam : ParamID { kAmbient, kDiffuse, kSpecular, kSpecLevel, kGlossiness, kSelfIllum };

// The parameters live in one block at reference 0, reached through pb_ of WithParamBlock.
class BlinnShader : public WithParamBlock<Shader> {
public:
    // When loading, no block is made: pb_ stays null until the loaded data or CloneWithBlock
    // supplies one, and the accessors below must not run before then.
    explicit BlinnShader(bool loading = false) {
        if (loading) return;
        ParamBlockDesc2 d;
        d.int_name = _M("blinnBasic");
        d.paramdefs = {
            MakeParamDef(kAmbient, _M("ambient"), _M("Ambient Color"), TYPE_RGBA),
            MakeParamDef(kDiffuse, _M("diffuse"), _M("Diffuse Color"), TYPE_RGBA),
            MakeParamDef(kSpecular, _M("specular"), _M("Specular Color"), TYPE_RGBA),
            MakeParamDef(kSpecLevel, _M("specularLevel"), _M("Specular Level"), TYPE_FLOAT),
            MakeParamDef(kGlossiness, _M("glossiness"), _M("Glossiness"), TYPE_FLOAT),
            MakeParamDef(kSelfIllum, _M("selfIllumColor"), _M("Self-Illum Color"), TYPE_RGBA),
        };
        // The block is made a reference before values are set, so it is already held by the
        // shader.
        IParamBlock2* pb = CreateParameterBlock2(d);
        ReplaceReference(0, pb);
        // Ambient and diffuse start as 0.588 grey, specular as 0.9 and glossiness as 0.1. Specular
        // level and self-illumination keep the block's defaults.
        pb->SetValue(kAmbient, 0, Color(0.588f, 0.588f, 0.588f));
        pb->SetValue(kDiffuse, 0, Color(0.588f, 0.588f, 0.588f));
        pb->SetValue(kSpecular, 0, Color(0.9f, 0.9f, 0.9f));
        pb->SetValue(kGlossiness, 0, 0.1f);
    }
    Class_ID ClassID() override { return BLINN_SHADER_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = _M("Blinn"); }

    // Each getter and setter reads or writes the block at the given time.
    Color GetAmbientClr(TimeValue t) override { return pb_->GetColor(kAmbient, t); }
    Color GetDiffuseClr(TimeValue t) override { return pb_->GetColor(kDiffuse, t); }
    Color GetSpecularClr(TimeValue t) override { return pb_->GetColor(kSpecular, t); }
    Color GetSelfIllumColor(TimeValue t) override { return pb_->GetColor(kSelfIllum, t); }
    float GetSpecularLevel(TimeValue t) override { return pb_->GetFloat(kSpecLevel, t); }
    float GetGlossiness(TimeValue t) override { return pb_->GetFloat(kGlossiness, t); }
    void SetAmbientClr(const Color& c, TimeValue t) override { pb_->SetValue(kAmbient, t, c); }
    void SetDiffuseClr(const Color& c, TimeValue t) override { pb_->SetValue(kDiffuse, t, c); }
    void SetSpecularClr(const Color& c, TimeValue t) override { pb_->SetValue(kSpecular, t, c); }
    void SetSelfIllumColor(const Color& c, TimeValue t) override { pb_->SetValue(kSelfIllum, t, c); }
    void SetSpecularLevel(float v, TimeValue t) override { pb_->SetValue(kSpecLevel, t, v); }
    void SetGlossiness(float v, TimeValue t) override { pb_->SetValue(kGlossiness, t, v); }

    // Constructed in loading mode so that no fresh block is made; CloneWithBlock supplies the
    // copied one.
    RefTargetHandle Clone(RemapDir& remap) override { return CloneWithBlock(new BlinnShader(true), remap); }
};

// ---- standard material ----

enum MapsParam : ParamID { kMaps, kMapEnables, kMapAmounts };

// Three parallel tables of STD2_NMAX_TEXMAPS entries, where entry i of each belongs to slot
// kSlotNames[i]. The block id is 0.
ParamBlockDesc2 MapsBlock() {
    ParamBlockDesc2 d;
    d.ID = 0;
    d.int_name = _M("maps");
    ParamDef maps = MakeParamDef(kMaps, _M("maps"), _M("Maps"), TYPE_TEXMAP_TAB, false, STD2_NMAX_TEXMAPS);
    ParamDef enables = MakeParamDef(kMapEnables, _M("mapEnables"), _M("Map Enables"), TYPE_BOOL_TAB, false, STD2_NMAX_TEXMAPS);
    ParamDef amounts = MakeParamDef(kMapAmounts, _M("mapAmounts"), _M("Map Amounts"), TYPE_FLOAT_TAB, true, STD2_NMAX_TEXMAPS);
    // Each amount entry's local name is the slot name plus " Amount".
    for (const MCHAR* name : kSlotNames) {
        maps.tab_local_names.push_back(name);
        enables.tab_local_names.push_back(name);
        amounts.tab_local_names.push_back(MSTR(name) + _M(" Amount"));
    }
    d.paramdefs = {maps, enables, amounts};
    return d;
}

// Reference 0 is the shader and reference 1 the maps block. SetReference keeps shader_ and maps_
// in step with them.
class StandardMaterial : public StdMat2 {
public:
    explicit StandardMaterial(bool loading = false) {
        if (loading) return;
        ReplaceReference(0, NewBlinnShader());
        IParamBlock2* maps = CreateParameterBlock2(MapsBlock());
        ReplaceReference(1, maps);
        // Every slot starts enabled with amount 1.
        for (int i = 0; i < STD2_NMAX_TEXMAPS; ++i) {
            maps->SetValue(kMapEnables, 0, 1, i);
            maps->SetValue(kMapAmounts, 0, 1.f, i);
        }
    }
    void GetClassName(MSTR& s) override { s = _M("Standard"); }

    Shader* GetShader() override { return shader_; }
    // Two-sidedness is a plain field, not a block parameter, so Clone copies it by hand.
    void SetTwoSided(BOOL onOff) override { twoSided_ = onOff != 0; }
    BOOL GetTwoSided() override { return twoSided_; }
    // The colours belong to the shader; with no shader the getters return the default Color and
    // the setters do nothing.
    Color GetAmbient(TimeValue t) override { return shader_ ? shader_->GetAmbientClr(t) : Color(); }
    Color GetDiffuse(TimeValue t) override { return shader_ ? shader_->GetDiffuseClr(t) : Color(); }
    Color GetSpecular(TimeValue t) override { return shader_ ? shader_->GetSpecularClr(t) : Color(); }
    void SetAmbient(const Color& c, TimeValue t) override { if (shader_) shader_->SetAmbientClr(c, t); }
    void SetDiffuse(const Color& c, TimeValue t) override { if (shader_) shader_->SetDiffuseClr(c, t); }
    void SetSpecular(const Color& c, TimeValue t) override { if (shader_) shader_->SetSpecularClr(c, t); }
    // These overloads ignore their arguments and read the colour at Now().
    Color GetAmbient(int, BOOL) override { return GetAmbient(Now()); }
    Color GetDiffuse(int, BOOL) override { return GetDiffuse(Now()); }
    Color GetSpecular(int, BOOL) override { return GetSpecular(Now()); }
    // slot indexes the block's tables in kSlotNames order. Without a block the amount reads as 0.
    float GetTexmapAmt(int slot, TimeValue t) override { return maps_ ? maps_->GetFloat(kMapAmounts, t, slot) : 0.f; }
    void SetTexmapAmt(int slot, float amount, TimeValue t) override { if (maps_) maps_->SetValue(kMapAmounts, t, amount, slot); }
    void EnableMap(int slot, BOOL onOff) override { if (maps_) maps_->SetValue(kMapEnables, 0, onOff ? 1 : 0, slot); }
    // False when there is no block.
    BOOL MapEnabled(int slot) override { return maps_ && maps_->GetInt(kMapEnables, 0, slot) != 0; }

    int NumSubTexmaps() override { return STD2_NMAX_TEXMAPS; }
    Texmap* GetSubTexmap(int i) override { return maps_ ? maps_->GetTexmap(kMaps, 0, i) : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override { if (maps_) maps_->SetValue(kMaps, 0, m, i); }
    // Out-of-range slots get an empty name.
    MSTR GetSubTexmapSlotName(int i) override { return i >= 0 && i < STD2_NMAX_TEXMAPS ? MSTR(kSlotNames[i]) : MSTR(); }
    // A sub-map counts as on exactly when its slot is enabled.
    int SubTexmapOn(int i) override { return MapEnabled(i); }

    int NumSubs() override { return 2; }
    // Sub-animatable i is reference i, so 0 is the shader and 1 the maps block.
    Animatable* SubAnim(int i) override { return GetReference(i); }
    MSTR SubAnimName(int i) override {
        return i == 0 ? MSTR(_M("Shader Basic Parameters")) : (i == 1 ? MSTR(_M("Maps")) : MSTR());
    }
    // Only the maps block is reported; the shader's own block is reached through the shader.
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? maps_ : nullptr; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? static_cast<RefTargetHandle>(shader_) : (i == 1 ? maps_ : nullptr);
    }
    // Shader and block are cloned through remap, so a target shared elsewhere in the clone is
    // cloned once. The name and two-sidedness are then copied, and BaseClone runs last.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* m = new StandardMaterial(true);
        m->ReplaceReference(0, remap.CloneRef(shader_));
        m->ReplaceReference(1, remap.CloneRef(maps_));
        m->twoSided_ = twoSided_;
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

protected:
    // ReplaceReference stores targets here. Indices other than 0 and 1 are ignored.
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) shader_ = static_cast<Shader*>(rtarg);
        else if (i == 1) maps_ = static_cast<IParamBlock2*>(rtarg);
    }

private:
    Shader* shader_ = nullptr;
    IParamBlock2* maps_ = nullptr;
    bool twoSided_ = false;
};

// ---- multi/sub-object ----

class MultiMaterial : public MultiMtl {
public:
    explicit MultiMaterial(int n) { SetNumSubMtls(n); }
    void GetClassName(MSTR& s) override { s = _M("Multi/Sub-Object"); }
    // A negative count becomes 0. Shrinking deletes references from the end while their index is
    // still valid, so 3 down to 1 deletes reference 2, then 1. Growing appends empty slots.
    // Dependents are told of a structure change on every call, even when the count is unchanged.
    void SetNumSubMtls(int n) override {
        if (n < 0) n = 0;
        while (int(subs_.size()) > n) {
            DeleteReference(int(subs_.size()) - 1);
            subs_.pop_back();
        }
        subs_.resize(std::size_t(n), nullptr);
        NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    int NumSubMtls() override { return int(subs_.size()); }
    Mtl* GetSubMtl(int i) override { return i >= 0 && i < NumSubMtls() ? subs_[std::size_t(i)] : nullptr; }
    void SetSubMtl(int i, Mtl* m) override {
        if (i >= 0 && i < NumSubMtls()) ReplaceReference(i, m);
    }
    // Slot names are 1-based: slot 0 is "Material #1".
    MSTR GetSubMtlSlotName(int i) override { return _M("Material #") + std::to_wstring(i + 1); }
    // Sub-animatables, references and sub-materials are one and the same list.
    int NumSubs() override { return NumSubMtls(); }
    Animatable* SubAnim(int i) override { return GetSubMtl(i); }
    MSTR SubAnimName(int i) override { return GetSubMtlSlotName(i); }
    int NumRefs() override { return NumSubMtls(); }
    RefTargetHandle GetReference(int i) override { return GetSubMtl(i); }
    // The copy is sized before its references are set, because SetReference ignores indices beyond
    // the list.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* m = new MultiMaterial(NumSubMtls());
        for (int i = 0; i < NumSubMtls(); ++i) m->ReplaceReference(i, remap.CloneRef(subs_[std::size_t(i)]));
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

protected:
    // Indices beyond the current count are ignored, so SetNumSubMtls must grow the list first.
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i >= 0 && i < NumSubMtls()) subs_[std::size_t(i)] = static_cast<Mtl*>(rtarg);
    }

private:
    std::vector<Mtl*> subs_;
};

// ---- deck material ----

class DeckMaterial : public Mtl {
public:
    // Eight bitmap parameters with ids 0 to 7, in the order of names, each with the same internal
    // and local name.
    explicit DeckMaterial(bool loading = false) {
        if (loading) return;
        static const MCHAR* const names[] = {_M("BaseColorTiledMap"),    _M("NormalTiledMap"),
                                             _M("RoughnessMetallicTiledMap"), _M("BaseColorMap"),
                                             _M("RoughnessMetallicMap"), _M("RainMaskMap"),
                                             _M("DamageMask"),           _M("DamageMap")};
        ParamBlockDesc2 d;
        d.int_name = _M("deckParameters");
        ParamID id = 0;
        for (const MCHAR* n : names) d.paramdefs.push_back(MakeParamDef(id++, n, n, TYPE_BITMAP, false));
        ReplaceReference(0, CreateParameterBlock2(d));
    }
    Class_ID ClassID() override { return DECK_MTL_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = _M("Deck Material"); }
    // Reports no block while loading, until the loaded or cloned block arrives.
    int NumParamBlocks() override { return pb_ ? 1 : 0; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pb_ : nullptr; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pb_ : nullptr; }
    // Clones the block through remap and copies the name before BaseClone.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* m = new DeckMaterial(true);
        m->ReplaceReference(0, remap.CloneRef(pb_));
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) pb_ = static_cast<IParamBlock2*>(rtarg);
    }

private:
    IParamBlock2* pb_ = nullptr;
};

// ---- texture coordinates and bitmap maps ----

enum UVParam : ParamID { kUOffset, kVOffset, kUTiling, kVTiling, kWAngle, kChannel, kTiling };

// Defaults: tiling 1 in U and V, map channel 1 and wrapping in both directions. Offsets and angle
// keep the block's defaults.
class MemStdUVGen : public WithParamBlock<StdUVGen> {
public:
    explicit MemStdUVGen(bool loading = false) {
        if (loading) return;
        ParamBlockDesc2 d;
        d.int_name = _M("coordinates");
        d.paramdefs = {
            MakeParamDef(kUOffset, _M("U_Offset"), _M("U Offset"), TYPE_FLOAT),
            MakeParamDef(kVOffset, _M("V_Offset"), _M("V Offset"), TYPE_FLOAT),
            MakeParamDef(kUTiling, _M("U_Tiling"), _M("U Tiling"), TYPE_FLOAT),
            MakeParamDef(kVTiling, _M("V_Tiling"), _M("V Tiling"), TYPE_FLOAT),
            MakeParamDef(kWAngle, _M("W_Angle"), _M("W Angle"), TYPE_FLOAT),
            MakeParamDef(kChannel, _M("mapChannel"), _M("Map Channel"), TYPE_INT, false),
            MakeParamDef(kTiling, _M("tiling"), _M("Tiling"), TYPE_INT, false),
        };
        IParamBlock2* pb = CreateParameterBlock2(d);
        ReplaceReference(0, pb);
        pb->SetValue(kUTiling, 0, 1.f);
        pb->SetValue(kVTiling, 0, 1.f);
        pb->SetValue(kChannel, 0, 1);
        pb->SetValue(kTiling, 0, U_WRAP | V_WRAP);
    }
    void GetClassName(MSTR& s) override { s = _M("StandardUVGen"); }

    float GetUOffs(TimeValue t) override { return pb_->GetFloat(kUOffset, t); }
    float GetVOffs(TimeValue t) override { return pb_->GetFloat(kVOffset, t); }
    void SetUOffs(float f, TimeValue t) override { pb_->SetValue(kUOffset, t, f); }
    void SetVOffs(float f, TimeValue t) override { pb_->SetValue(kVOffset, t, f); }
    float GetUScl(TimeValue t) override { return pb_->GetFloat(kUTiling, t); }
    float GetVScl(TimeValue t) override { return pb_->GetFloat(kVTiling, t); }
    void SetUScl(float f, TimeValue t) override { pb_->SetValue(kUTiling, t, f); }
    void SetVScl(float f, TimeValue t) override { pb_->SetValue(kVTiling, t, f); }
    float GetAng(TimeValue t) override { return pb_->GetFloat(kWAngle, t); }
    void SetAng(float f, TimeValue t) override { pb_->SetValue(kWAngle, t, f); }
    // Channel and tiling are read without a time argument.
    int GetMapChannel() override { return pb_->GetInt(kChannel); }
    void SetMapChannel(int channel) override { pb_->SetValue(kChannel, 0, channel); }
    int GetTextureTiling() override { return pb_->GetInt(kTiling); }
    void SetTextureTiling(int tiling) override { pb_->SetValue(kTiling, 0, tiling); }
    // Evaluated at Now(). The point is moved so (0.5, 0.5) sits at the origin, rotated by the W
    // angle, scaled by the tiling, then moved back plus the offset. Points multiply on the left,
    // as in getBoundingBox, so rotation and scaling act about the centre. With U tiling 2 and
    // nothing else set, u = 0.75 becomes 0.25, then 0.5, then 1.0.
    void GetUVTransform(Matrix3& m) override {
        TimeValue t = Now();
        m = TransMatrix(Point3(-0.5f, -0.5f, 0.f)) * RotateZMatrix(GetAng(t)) *
            ScaleMatrix(Point3(GetUScl(t), GetVScl(t), 1.f)) *
            TransMatrix(Point3(0.5f + GetUOffs(t), 0.5f + GetVOffs(t), 0.f));
    }

    RefTargetHandle Clone(RemapDir& remap) override { return CloneWithBlock(new MemStdUVGen(true), remap); }
};

// Reference 0 is the coordinate generator. The map name is a plain string that Clone copies.
class MemBitmapTex : public BitmapTex {
public:
    explicit MemBitmapTex(bool loading = false) {
        if (!loading) ReplaceReference(0, NewStdUVGen());
    }
    void GetClassName(MSTR& s) override { s = _M("Bitmap"); }
    const MCHAR* GetMapName() override { return mapName_.c_str(); }
    // A null name is stored as empty.
    void SetMapName(const MCHAR* name) override { mapName_ = name ? name : _M(""); }
    StdUVGen* GetUVGen() override { return uvgen_; }
    UVGen* GetTheUVGen() override { return uvgen_; }
    // Without a generator the map reports channel 1, an identity transform and wrapping in U and
    // V.
    int GetMapChannel() override { return uvgen_ ? uvgen_->GetMapChannel() : 1; }
    void GetUVTransform(Matrix3& m) override {
        if (uvgen_) uvgen_->GetUVTransform(m);
        else m.IdentityMatrix();
    }
    int GetTextureTiling() override { return uvgen_ ? uvgen_->GetTextureTiling() : (U_WRAP | V_WRAP); }

    int NumSubs() override { return 1; }
    // The single sub-animatable is the same object as reference 0.
    Animatable* SubAnim(int i) override { return i == 0 ? uvgen_ : nullptr; }
    MSTR SubAnimName(int i) override { return i == 0 ? MSTR(_M("Coordinates")) : MSTR(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? uvgen_ : nullptr; }
    // The generator is cloned through remap. A loading-mode copy starts without one, so it makes
    // none of its own.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* b = new MemBitmapTex(true);
        b->ReplaceReference(0, remap.CloneRef(uvgen_));
        b->mapName_ = mapName_;
        b->SetName(GetName());
        BaseClone(this, b, remap);
        return b;
    }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) uvgen_ = static_cast<StdUVGen*>(rtarg);
    }

private:
    StdUVGen* uvgen_ = nullptr;
    MSTR mapName_;
};

} // namespace

// Each factory builds in non-loading mode, so new objects get fresh blocks with their defaults.
StdMat2* NewStandardMaterial() { return new StandardMaterial(); }
MultiMtl* NewMultiMaterial(int numSubs) { return new MultiMaterial(numSubs); }
Mtl* NewDeckMaterial() { return new DeckMaterial(); }
BitmapTex* NewBitmapTex() { return new MemBitmapTex(); }
StdUVGen* NewStdUVGen() { return new MemStdUVGen(); }
Shader* NewBlinnShader() { return new BlinnShader(); }
