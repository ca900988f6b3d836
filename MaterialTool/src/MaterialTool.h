#pragma once
// The utility "ZyModelTool": a command-panel rollup with two buttons that add the
// material attribute to every material of the scene ("Make Cool") or remove it
// ("No Good"). The library has one utility object.
#include "maxsdk/ClassDesc.h"
#include "maxsdk/Interface.h"
#include "maxsdk/PluginBases.h"

namespace MaterialPanelIds {
constexpr int kResource = 102;
constexpr int kMakeCool = 1000;
constexpr int kNoGood = 1001;
} // namespace MaterialPanelIds

constexpr Class_ID MATERIAL_TOOL_CLASS_ID(0x7408371e, 0x63865983);

class MaterialTool : public UtilityObj, public DialogHandler {
public:
    // The rollup must be closed (EndEditParams) before the host goes away; the
    // plug-in does it when it is unloaded.
    void BeginEditParams(Interface* ip, IUtil* iu) override;
    void EndEditParams(Interface* ip, IUtil* iu) override;
    // The single utility object lives as long as the library.
    void DeleteThis() override {}

    void OnInit(IDialog& dlg, LPARAM param) override;
    void OnCommand(IDialog& dlg, int id, int code) override;
    void OnDestroy(IDialog& dlg) override;

    HWND Page() const { return page_; }
    static const DialogTemplate& Template();

private:
    Interface* ip_ = nullptr;
    HWND page_ = nullptr;
};

// Gives every material of the scene library the attribute; a multi/sub-object
// material gives it to its sub-materials instead of itself.
void AddAttribsToSceneMaterials();
// The same walk, removing the attributes.
void RemoveAttribsFromSceneMaterials();

MaterialTool& TheMaterialTool();
ClassDesc2* GetMaterialToolDesc();
