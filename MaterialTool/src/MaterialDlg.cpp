/*
 * Builds and drives the rollup page that edits one MaterialAttrib's description. Show adds a page
 * built from the shared Template, with this dialog as its handler. OnInit fills the combo boxes
 * and calls refresh, which copies the description into the controls. OnCommand routes edits to
 * apply, materialChosen, setToMaterials or showTextureUniforms, which write into the description
 * and notify the editor. ui_ and page_ are set only while a page exists and are checked before
 * use.
 */
#include "MaterialDlg.h"

#include <cmath>
#include <cwctype>
#include <set>
#include <vector>

#include "LibStrings.h"
#include "MaterialAttrib.h"
#include "MaterialsList.h"

namespace ids = MaterialDlgIds;

namespace {

// The width the template is laid out for; FitMaterialDlgToWidth scales by the client width over
// this value.
constexpr int kLayoutWidth = 432;

// The entry index is the opacity code; index 4, the fifth entry, fails isOpacityCode, so choosing
// it leaves the code unchanged in apply, and refresh never selects it.
const MCHAR* const kOpacityEntries[] = {_M("None"), _M("Blend"), _M("Alpha test"), _M("Sum. blending"),
                                        _M("Z written blending")};
const MCHAR* const kDecalEntries[] = {_M("0 (no decal)"), _M("1 (draw first)"), _M("2"), _M("3"), _M("4"),
                                      _M("5"), _M("6"), _M("7"), _M("8 (draw last)")};

// Lengths are compared first, then each character after towlower, so only one-to-one case mappings
// match.
bool equalNoCase(const MSTR& a, const MSTR& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

// The map that supplies a texture slot: the first switched-on map slot of the
// material with that name (ignoring case); of a map with sub-maps, sub-map
// 2 x layer; of a plain map, the map itself for layer 0.
Texmap* slotMap(Mtl& material, const MaterialTextureSlot& slot) {
    MSTR wanted = FromUTF8(slot.mapSlotName);
    // Only the first switched-on slot with the name decides: if its map is null or the layer is
    // out of range, the result is null and later slots are not tried.
    for (int i = 0; i < material.NumSubTexmaps(); ++i) {
        if (!material.SubTexmapOn(i) || !equalNoCase(material.GetSubTexmapSlotName(i), wanted)) continue;
        Texmap* m = material.GetSubTexmap(i);
        if (!m) return nullptr;
        if (m->NumSubTexmaps() > 0) {
            // Computed in 64 bits so a large layer cannot overflow; layer 1 gives sub-map 2, and a
            // negative layer gives null.
            long long sub = 2LL * slot.layer;
            return sub >= 0 && sub < m->NumSubTexmaps() ? m->GetSubTexmap(int(sub)) : nullptr;
        }
        return slot.layer == 0 ? m : nullptr;
    }
    return nullptr;
}

// The scene material carrying attrib: the scene library's materials first, then
// their sub-materials (an attribute on a sub-material is found too).
Mtl* ownerMaterial(MaterialAttrib& attrib) {
    MtlBaseLib& lib = GetCOREInterface()->GetSceneMtls();
    std::vector<Mtl*> pending;
    // Entries are pushed in reverse so they pop in index order, making the search depth-first in
    // library and sub-material order.
    for (int i = lib.Count() - 1; i >= 0; --i)
        if (MtlBase* m = lib[i]; m && m->SuperClassID() == MATERIAL_CLASS_ID) pending.push_back(static_cast<Mtl*>(m));
    std::set<Mtl*> seen;
    while (!pending.empty()) {
        Mtl* m = pending.back();
        pending.pop_back();
        // Each material is visited once, so shared sub-materials and loops are not walked again.
        if (!seen.insert(m).second) continue;
        if (FindMaterialAttrib(m) == &attrib) return m;
        for (int i = m->NumSubMtls() - 1; i >= 0; --i)
            if (Mtl* sub = m->GetSubMtl(i)) pending.push_back(sub);
    }
    return nullptr;
}

// The catalogue name chosen in the list (entries are in catalogue order), or null.
const std::string* chosenName(IDialog& ui) {
    // Valid only while the list was filled from GetMaterials in the same order, as refresh does;
    // the result points into that vector.
    IDialogItem* list = ui.GetItem(ids::kMaterialList);
    int sel = list ? list->GetCurSel() : -1;
    const std::vector<MaterialDesc>& all = GetMaterials();
    return sel >= 0 && std::size_t(sel) < all.size() ? &all[std::size_t(sel)].materialName : nullptr;
}

ControlSpec control(int id, ControlKind kind, const MCHAR* text, int width, int height = 14) {
    ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.width = width;
    c.height = height;
    return c;
}

} // namespace

BOOL MtlFilter::proc(Animatable* anim, Animatable*, int) {
    return anim && anim->SuperClassID() == MATERIAL_CLASS_ID;
}

const DialogTemplate& MaterialDlg::Template() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.resourceId = ids::kResource;
        t.width = kLayoutWidth;
        t.height = 330;
        t.controls = {
            control(ids::kMaterialGroup, ControlKind::Group, _M("Material"), 420, 190),
            control(ids::kMaterialLabel, ControlKind::Static, _M("Material:"), 60),
            control(ids::kMaterialList, ControlKind::ComboBox, _M(""), 340, 200),
            control(ids::kDefaultUniformsLabel, ControlKind::Static, _M("Default uniforms:"), 100),
            control(ids::kDefaultUniforms, ControlKind::Edit, _M(""), 400, 60),
            control(ids::kShowTextureUniforms, ControlKind::Button, _M("Show texture uniforms"), 400),
            control(ids::kUniformsLabel, ControlKind::Static, _M("Uniforms:"), 60),
            control(ids::kUserUniforms, ControlKind::CustEdit, _M(""), 400, 60),
            control(ids::kMiscGroup, ControlKind::Group, _M("Misc"), 420, 90),
            control(ids::kOpacityLabel, ControlKind::Static, _M("Opacity: "), 50),
            control(ids::kOpacity, ControlKind::ComboBox, _M(""), 140, 100),
            control(ids::kOnlyShadowCaster, ControlKind::CheckBox, _M("Shadow caster only"), 120),
            control(ids::kZBias, ControlKind::CheckBox, _M("Z-Bias"), 60),
            control(ids::kShadowCaster, ControlKind::CheckBox, _M("Shadow caster"), 100),
            control(ids::kDecalLabel, ControlKind::Static, _M("Decal: "), 50),
            control(ids::kDecal, ControlKind::ComboBox, _M(""), 140, 120),
            control(ids::kSetToMaterials, ControlKind::Button, _M("Set this to materials ..."), 420),
        };
        // The default-uniforms box only shows the catalogue's text: read-only and multi-line.
        for (ControlSpec& c : t.controls)
            if (c.id == ids::kDefaultUniforms) c.readOnly = c.multiLine = true;
        return t;
    }();
    return tmpl;
}

// page_ is cleared before deletion, so OnDestroy, if called during it, finds nothing left to
// clear; without an IMtlParams the UI services remove the page.
MaterialDlg::~MaterialDlg() {
    if (page_) {
        HWND page = page_;
        page_ = nullptr;
        if (imp_) imp_->DeleteRollupPage(page);
        else GetCOREInterface()->GetUIServices().DeleteRollupPage(page);
    }
}

ReferenceTarget* MaterialDlg::GetThing() { return &attrib_; }

void MaterialDlg::Show(HWND hwMtlEdit, IMtlParams* imp) {
    if (!imp) imp = &GetCOREInterface()->GetMtlParams();
    if (page_) {
        HWND old = page_;
        page_ = nullptr;
        (imp_ ? imp_ : imp)->DeleteRollupPage(old);
    }
    imp_ = imp;
    editor_ = hwMtlEdit;
    page_ = imp->AddRollupPage(LibInstance(), Template(), *this, GetString(IDS_ATTRIB_TITLE), 0, 0,
                               ROLLUP_CAT_STANDARD);
}

// The combo entries are added before refresh, so its selections have entries to select.
void MaterialDlg::OnInit(IDialog& dlg, LPARAM) {
    ui_ = &dlg;
    FitMaterialDlgToWidth(dlg);
    if (IDialogItem* opacity = dlg.GetItem(ids::kOpacity)) {
        opacity->ResetContent();
        for (const MCHAR* e : kOpacityEntries) opacity->AddString(e);
        opacity->SetCurSel(0);
    }
    if (IDialogItem* decal = dlg.GetItem(ids::kDecal)) {
        decal->ResetContent();
        for (const MCHAR* e : kDecalEntries) decal->AddString(e);
        decal->SetCurSel(0);
    }
    refresh();
}

// Clears the pointers only if they belong to this page, so destroying an old page leaves the
// current one alone.
void MaterialDlg::OnDestroy(IDialog& dlg) {
    if (ui_ == &dlg) ui_ = nullptr;
    if (page_ == dlg.GetHWND()) page_ = nullptr;
}

// A new list choice goes to materialChosen, which empties the user uniforms; every other edit goes
// to apply, which keeps them.
void MaterialDlg::OnCommand(IDialog& dlg, int id, int code) {
    switch (id) {
    case ids::kMaterialList:
        if (code == CBN_SELCHANGE) materialChosen();
        break;
    case ids::kOpacity:
    case ids::kDecal:
        if (code == CBN_SELCHANGE) apply();
        break;
    case ids::kOnlyShadowCaster:
    case ids::kZBias:
    case ids::kShadowCaster:
        if (code == BN_CLICKED) apply();
        break;
    case ids::kUserUniforms:
        if (code == EN_CUSTEDIT_ENTER) apply();
        break;
    case ids::kSetToMaterials:
        if (code == BN_CLICKED) setToMaterials();
        break;
    case ids::kShowTextureUniforms:
        if (code == BN_CLICKED) showTextureUniforms();
        break;
    default: break;
    }
}

void MaterialDlg::refresh() {
    if (!ui_) return;
    MaterialDescExt& d = attrib_.desc();
    if (IDialogItem* e = ui_->GetItem(ids::kUserUniforms)) e->SetText(FromUTF8(d.userText));
    if (IDialogItem* e = ui_->GetItem(ids::kDefaultUniforms)) e->SetText(FromUTF8(d.uniforms));
    // A code outside 0 ... 3 leaves the box's selection as it was.
    if (IDialogItem* e = ui_->GetItem(ids::kOpacity); e && isOpacityCode(d.opacityCode)) e->SetCurSel(d.opacityCode);
    if (IDialogItem* e = ui_->GetItem(ids::kZBias)) e->SetCheck(d.depthBiasFlag);
    if (IDialogItem* e = ui_->GetItem(ids::kDecal)) e->SetCurSel(d.decalOrder);
    if (IDialogItem* e = ui_->GetItem(ids::kShadowCaster)) e->SetCheck(d.shadowCasterFlag);
    if (IDialogItem* e = ui_->GetItem(ids::kOnlyShadowCaster)) e->SetCheck(d.onlyShadowCasterFlag);
    if (IDialogItem* list = ui_->GetItem(ids::kMaterialList)) {
        list->ResetContent();
        for (const MaterialDesc& m : GetMaterials()) list->AddString(FromUTF8(m.materialName));
        list->SetCurSel(list->FindStringExact(FromUTF8(d.materialName)));
    }
}

void MaterialDlg::apply() {
    if (!ui_) return;
    MaterialDescExt& d = attrib_.desc();
    // A changed choice is assigned first, because assigning resets opacity, flags and decal; the
    // controls read next put the artist's visible choices back over the new description.
    if (const std::string* name = chosenName(*ui_); name && *name != d.materialName) {
        std::string copy = *name;
        SetMaterialByName(attrib_, copy);
    }
    // The whole text: no edit buffer limit cuts what the artist typed.
    if (IDialogItem* e = ui_->GetItem(ids::kUserUniforms)) d.userText = ToUTF8(e->GetText());
    if (IDialogItem* e = ui_->GetItem(ids::kOpacity); e && isOpacityCode(e->GetCurSel())) d.opacityCode = e->GetCurSel();
    if (IDialogItem* e = ui_->GetItem(ids::kZBias)) d.depthBiasFlag = e->IsChecked() != 0;
    // No selection (-1) is skipped; setDecal keeps the low 8 bits.
    if (IDialogItem* e = ui_->GetItem(ids::kDecal); e && e->GetCurSel() >= 0) d.setDecal(e->GetCurSel());
    if (IDialogItem* e = ui_->GetItem(ids::kShadowCaster)) d.shadowCasterFlag = e->IsChecked() != 0;
    if (IDialogItem* e = ui_->GetItem(ids::kOnlyShadowCaster)) d.onlyShadowCasterFlag = e->IsChecked() != 0;
    if (imp_) imp_->MtlChanged();
}

// Unlike apply, takes the new description whole: the user uniforms are emptied and the controls
// reloaded from the catalogue values.
void MaterialDlg::materialChosen() {
    if (!ui_) return;
    const std::string* name = chosenName(*ui_);
    if (!name || *name == attrib_.desc().materialName) return;
    std::string copy = *name;
    SetMaterialByName(attrib_, copy);
    attrib_.desc().userText.clear();
    refresh();
    if (imp_) imp_->MtlChanged();
}

// Copies this whole description, user uniforms and choices included, onto every picked material,
// adding an attribute where missing; its "default" assignment is then overwritten. The own
// attribute is skipped, and no change is reported to the editor.
void MaterialDlg::setToMaterials() {
    Interface* ip = GetCOREInterface();
    MtlFilter filter;
    std::vector<TrackViewPick> picks;
    if (!ip->TrackViewPickMultiDlg(ip->GetMAXHWnd(), &picks, &filter)) return;
    for (const TrackViewPick& pick : picks) {
        MaterialAttrib* target = EnsureMaterialAttrib(pick.anim);
        if (target && target != &attrib_) target->desc() = attrib_.desc();
    }
}

void MaterialDlg::showTextureUniforms() {
    IUIServices& ui = GetCOREInterface()->GetUIServices();
    HWND parent = page_ ? page_ : GetCOREInterface()->GetMAXHWnd();
    // The maps are looked up on the scene material that carries this attribute; without one, only
    // an error box is shown.
    Mtl* material = ownerMaterial(attrib_);
    if (!material) {
        ui.MessageBox(parent, _M("Invalid rollaut. Reassign material to geometry!"), _M("Error!"), MB_OK | MB_ICONERROR);
        return;
    }
    ui.MessageBox(parent, TextureUniformsReport(attrib_, *material), _M("Texture uniforms"), MB_OK | MB_ICONINFORMATION);
}

// Slots whose map is found come first, separated by line breaks; the rest follow the UNUSED
// UNIFORMS heading, each starting with a line break. With used slot A and unused B: A's block, two
// line breaks, the heading, a line break, then B's block.
MSTR TextureUniformsReport(MaterialAttrib& attrib, Mtl& material) {
    std::string report, remainder;
    for (const MaterialTextureSlot& slot : attrib.desc().textures) {
        if (slotMap(material, slot)) {
            if (!report.empty()) report += "\r\n";
            report += "------ uniforms of '" + slot.slotName + "' ------\r\n" + slot.uniforms;
        } else {
            remainder += "\r\n------ uniforms of '" + slot.slotName + "' ------\r\n" + slot.uniforms;
        }
    }
    return FromUTF8(report + "\r\n\r\n=========== UNUSED UNIFORMS ===========\r\n" + remainder);
}

void FitMaterialDlgToWidth(IDialog& dlg) {
    // Current widths are scaled: a client width of 324 gives 0.75, so a 420-wide group becomes 315
    // and a 340-wide list 340 × 0.95 × 0.75 = 242. A ratio within 0.00001 of 1 changes nothing.
    double ratio = double(dlg.GetClientWidth()) / kLayoutWidth;
    if (std::fabs(ratio - 1.0) <= 0.00001) return;
    for (int id : {ids::kMaterialGroup, ids::kDefaultUniforms, ids::kUserUniforms, ids::kShowTextureUniforms,
                   ids::kMiscGroup, ids::kSetToMaterials})
        if (IDialogItem* item = dlg.GetItem(id)) item->SetWidth(int(item->GetWidth() * ratio));
    if (IDialogItem* list = dlg.GetItem(ids::kMaterialList)) list->SetWidth(int(list->GetWidth() * 0.95 * ratio));
}
