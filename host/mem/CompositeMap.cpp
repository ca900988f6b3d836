// The layered (composite) map: layers drawn over one another, each a map with
// an optional mask. Its sub-maps alternate map and mask: layer n is sub-map 2n,
// its mask 2n + 1. The layers sit in the parameter block "compositeLayers"
// (tables "mapList", "mask", "mapEnabled"), so the layers' maps are reached as
// sub-animatables "Parameters" -> "Layer 1", "Mask 1", "Layer 2", ...
#include <algorithm>
#include <string>

#include "mem/Factories.h"
#include "mem/ParamBlock.h"
#include "mem/WithParamBlock.h"

namespace {

enum LayerParam : ParamID { kMapList, kMask, kMapEnabled };

ParamBlockDesc2 LayersBlock(int layers) {
    ParamBlockDesc2 d;
    d.int_name = _M("compositeLayers");
    ParamDef maps = MakeParamDef(kMapList, _M("mapList"), _M("Layers"), TYPE_TEXMAP_TAB, false, layers);
    ParamDef masks = MakeParamDef(kMask, _M("mask"), _M("Masks"), TYPE_TEXMAP_TAB, false, layers);
    ParamDef enabled = MakeParamDef(kMapEnabled, _M("mapEnabled"), _M("Layer Enables"), TYPE_BOOL_TAB, false, layers);
    for (int i = 1; i <= layers; ++i) {
        maps.tab_local_names.push_back(_M("Layer ") + std::to_wstring(i));
        masks.tab_local_names.push_back(_M("Mask ") + std::to_wstring(i));
        enabled.tab_local_names.push_back(_M("Layer ") + std::to_wstring(i) + _M(" On"));
    }
    d.paramdefs = {maps, masks, enabled};
    return d;
}

class CompositeMap : public WithParamBlock<Texmap> {
public:
    // A map of `layers` empty, switched-on layers; none when loading or cloning
    // (the block comes with the data).
    explicit CompositeMap(int layers, bool loading = false) {
        if (loading) return;
        IParamBlock2* pb = CreateParameterBlock2(LayersBlock(layers));
        ReplaceReference(0, pb);
        for (int i = 0; i < layers; ++i) pb->SetValue(kMapEnabled, 0, 1, i);
    }
    Class_ID ClassID() override { return COMPOSITE_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = _M("Composite"); }

    int NumSubTexmaps() override { return pb_ ? 2 * pb_->Count(kMapList) : 0; }
    Texmap* GetSubTexmap(int i) override {
        return InRange(i) ? pb_->GetTexmap(i % 2 ? kMask : kMapList, 0, i / 2) : nullptr;
    }
    void SetSubTexmap(int i, Texmap* m) override {
        if (InRange(i)) pb_->SetValue(i % 2 ? kMask : kMapList, 0, m, i / 2);
    }
    MSTR GetSubTexmapSlotName(int i) override {
        if (!InRange(i)) return MSTR();
        return (i % 2 ? _M("Mask ") : _M("Layer ")) + std::to_wstring(i / 2 + 1);
    }
    int SubTexmapOn(int i) override { return InRange(i) && pb_->GetInt(kMapEnabled, 0, i / 2) != 0; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = CloneWithBlock(new CompositeMap(0, true), remap);
        copy->SetName(GetName());
        return copy;
    }

private:
    bool InRange(int i) { return i >= 0 && i < NumSubTexmaps(); }
};

} // namespace

Texmap* NewCompositeMap(int layers) { return new CompositeMap(std::max(layers, 1)); }
