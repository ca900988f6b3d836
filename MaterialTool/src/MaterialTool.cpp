/*
 * Implements the utility's command-panel rollup and the walks that add or remove the material
 * attribute across the scene. BeginEditParams builds the rollup from the static template with this
 * object as its dialog handler, OnCommand sends the two button clicks to the walks, and
 * EndEditParams or OnDestroy clear page_ so that a page is deleted at most once. The class
 * descriptor's Create hands the host the one shared MaterialTool, so every Create returns the same
 * object.
 */
#include "MaterialTool.h"

#include "LibStrings.h"
#include "MaterialAttrib.h"

namespace ids = MaterialPanelIds;

namespace {

// Calls f on every material of the scene library, or on the non-null
// sub-materials of a multi/sub-object material.
template <class F>
void forSceneMaterials(F&& f) {
    // Entries of the scene library may be null or texture maps; only materials pass the check
    // below.
    MtlBaseLib& lib = GetCOREInterface()->GetSceneMtls();
    for (int i = 0; i < lib.Count(); ++i) {
        MtlBase* base = lib[i];
        if (!base || base->SuperClassID() != MATERIAL_CLASS_ID) continue;
        auto* m = static_cast<Mtl*>(base);
        // A multi/sub-object material is never passed to f itself, only its non-null
        // sub-materials, and a sub-material that is itself multi/sub-object is passed as it is,
        // without walking deeper.
        if (m->ClassID() == MULTI_CLASS_ID) {
            for (int s = 0; s < m->NumSubMtls(); ++s)
                if (Mtl* sub = m->GetSubMtl(s)) f(sub);
        } else {
            f(m);
        }
    }
}

ControlSpec button(int id, const MCHAR* text) {
    ControlSpec c;
    c.id = id;
    c.kind = ControlKind::Button;
    c.text = text;
    // Every button of the panel is 140 wide.
    c.width = 140;
    return c;
}

} // namespace

void AddAttribsToSceneMaterials() {
    forSceneMaterials([](Mtl* m) { EnsureMaterialAttrib(m); });
}

void RemoveAttribsFromSceneMaterials() {
    forSceneMaterials([](Mtl* m) { RemoveMaterialAttribs(m); });
}

const DialogTemplate& MaterialTool::Template() {
    // The template is built once, on the first call, by this immediately invoked lambda; a
    // function-local static is initialised only once even with concurrent callers.
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.resourceId = ids::kResource;
        t.width = 160;
        t.height = 50;
        t.controls = {button(ids::kMakeCool, _M("Make Cool")), button(ids::kNoGood, _M("No Good"))};
        return t;
    }();
    return tmpl;
}

void MaterialTool::BeginEditParams(Interface* ip, IUtil*) {
    if (!ip) ip = GetCOREInterface();
    // page_ is cleared before the old page is deleted, so an OnDestroy run by the deletion finds
    // nothing to clear and page_ never names a destroyed window.
    if (page_ && ip_) {
        HWND old = page_;
        page_ = nullptr;
        ip_->DeleteRollupPage(old);
    }
    ip_ = ip;
    page_ = ip->AddRollupPage(LibInstance(), Template(), *this, _M("Material Tool"), 0, 0, ROLLUP_CAT_STANDARD);
    // The Make Cool button is enabled explicitly once the page exists.
    if (IDialog* dlg = ip->GetUIServices().GetDialog(page_))
        if (IDialogItem* makeCool = dlg->GetItem(ids::kMakeCool)) makeCool->Enable(TRUE);
}

void MaterialTool::EndEditParams(Interface* ip, IUtil*) {
    // A second call, or one after OnDestroy, returns here, so a page is deleted once; a null ip
    // falls back to the interface saved by BeginEditParams.
    if (!page_) return;
    HWND page = page_;
    page_ = nullptr;
    (ip ? ip : ip_)->DeleteRollupPage(page);
}

void MaterialTool::OnInit(IDialog&, LPARAM) {}

void MaterialTool::OnDestroy(IDialog& dlg) {
    // Only the page still recorded clears page_; destroying a page already replaced leaves the new
    // handle in place.
    if (page_ == dlg.GetHWND()) page_ = nullptr;
}

void MaterialTool::OnCommand(IDialog&, int id, int code) {
    // Notifications other than a click are ignored.
    if (code != BN_CLICKED) return;
    if (id == ids::kMakeCool) AddAttribsToSceneMaterials();
    else if (id == ids::kNoGood) RemoveAttribsFromSceneMaterials();
}

MaterialTool& TheMaterialTool() {
    static MaterialTool tool;
    return tool;
}

namespace {

class MaterialToolClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    // Create ignores its argument and returns the shared instance; DeleteThis does nothing, so the
    // host never frees it.
    void* Create(BOOL) override { return &TheMaterialTool(); }
    const MCHAR* ClassName() override { return GetString(IDS_UTILITY_NAME); }
    SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
    Class_ID ClassID() override { return MATERIAL_TOOL_CLASS_ID; }
    const MCHAR* Category() override { return GetString(IDS_CATEGORY); }
    const MCHAR* InternalName() override { return _M("MaterialTool"); }
    HINSTANCE HInstance() override { return LibInstance(); }
};

} // namespace

ClassDesc2* GetMaterialToolDesc() {
    static MaterialToolClassDesc desc;
    return &desc;
}
