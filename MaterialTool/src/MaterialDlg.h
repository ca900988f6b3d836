#pragma once
// The attribute's parameter dialog in the material editor: choose the catalogue
// material, edit the user uniforms, opacity, decal order, depth bias and shadow
// flags, copy the settings to other materials and list the texture uniforms.
// Owned by its attribute; the host's DeleteThis does nothing.
#include "maxsdk/CustAttrib.h"
#include "maxsdk/Interface.h"
#include "maxsdk/UI.h"

class MaterialAttrib;

// Control ids of the dialog (resource 130).
namespace MaterialDlgIds {
constexpr int kResource = 130;
constexpr int kMaterialGroup = 1051;
constexpr int kMaterialLabel = 1052;
constexpr int kMaterialList = 1075;
constexpr int kDefaultUniformsLabel = 1070;
constexpr int kDefaultUniforms = 1073;
constexpr int kShowTextureUniforms = 1076;
constexpr int kUniformsLabel = 1058;
constexpr int kUserUniforms = 1010;
constexpr int kMiscGroup = 1062;
constexpr int kOpacityLabel = 1060;
constexpr int kOpacity = 1027;
constexpr int kOnlyShadowCaster = 1080;
constexpr int kZBias = 1078;
constexpr int kShadowCaster = 1079;
constexpr int kDecalLabel = 1061;
constexpr int kDecal = 1028;
constexpr int kSetToMaterials = 1000;
} // namespace MaterialDlgIds

constexpr Class_ID MATERIAL_DLG_CLASS_ID(0x1c277801, 0x507f7191);

// The track-view filter of "Set this to materials ...": materials only.
class MtlFilter : public TrackViewFilter {
public:
    BOOL proc(Animatable* anim, Animatable* client, int subNum) override;
};

class MaterialDlg : public ParamDlg, public DialogHandler {
public:
    explicit MaterialDlg(MaterialAttrib& attrib) : attrib_(attrib) {}
    ~MaterialDlg() override;

    // Adds the rollup to the material editor (replacing one still shown).
    void Show(HWND hwMtlEdit, IMtlParams* imp);
    // The rollup page, or null when not shown.
    HWND Page() const { return page_; }

    // ---- ParamDlg ----
    Class_ID ClassID() override { return MATERIAL_DLG_CLASS_ID; }
    void SetThing(ReferenceTarget* m) override {}
    ReferenceTarget* GetThing() override;
    void SetTime(TimeValue t) override {}
    void ReloadDialog() override { refresh(); }
    void DeleteThis() override {}
    void ActivateDlg(BOOL onOff) override { refresh(); }

    // ---- DialogHandler ----
    void OnInit(IDialog& dlg, LPARAM param) override;
    void OnCommand(IDialog& dlg, int id, int code) override;
    void OnDestroy(IDialog& dlg) override;

    static const DialogTemplate& Template();

private:
    void refresh();
    void apply();
    void materialChosen();
    void setToMaterials();
    void showTextureUniforms();

    MaterialAttrib& attrib_;
    IMtlParams* imp_ = nullptr;
    HWND editor_ = nullptr;
    HWND page_ = nullptr;
    IDialog* ui_ = nullptr; // the shown rollup, between OnInit and OnDestroy
};

// The dialog is laid out for a client width of 432 pixels; on another width the
// wide controls are stretched by the ratio (the material list by 0.95 of it).
void FitMaterialDlgToWidth(IDialog& dlg);

// The report of "Show texture uniforms" for the attribute on material: the
// uniforms of every texture slot the material supplies a map for, then those it
// does not, after the "UNUSED UNIFORMS" line.
MSTR TextureUniformsReport(MaterialAttrib& attrib, Mtl& material);
