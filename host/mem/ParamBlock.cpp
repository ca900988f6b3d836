// Parameter blocks: constant values or controllers per (parameter, table entry).
#include "mem/ParamBlock.h"

#include <memory>

#include "maxsdk/INode.h"
#include "maxsdk/Mtl.h"

namespace {

// Base types a controller can drive. The constructor and Animatable_ combine this with
// P_ANIMATABLE to decide which entries may hold a controller, while GetControllerByID and
// SetControllerByID use it alone to accept a lookup.
bool IsAnimatableType(int base) {
    switch (base) {
    case TYPE_FLOAT: case TYPE_INT: case TYPE_RGBA: case TYPE_POINT3: case TYPE_BOOL:
    case TYPE_ANGLE: case TYPE_PCNT_FRAC: case TYPE_WORLD:
        return true;
    default:
        return false;
    }
}

// Types kept in Entry::f and served by the float overloads of GetValue and SetValue.
bool IsFloatType(int base) {
    return base == TYPE_FLOAT || base == TYPE_ANGLE || base == TYPE_PCNT_FRAC || base == TYPE_WORLD;
}

// The controller super class a parameter of an animatable type takes: the
// value a controller writes must have the size of the parameter's value.
SClass_ID ControllerKind(int base) {
    // Point3 and RGBA take point3 controllers; every other animatable type, TYPE_INT and TYPE_BOOL
    // included, takes a float controller. This is why the int accessors convert through a float.
    return base == TYPE_POINT3 || base == TYPE_RGBA ? CTRL_POINT3_CLASS_ID : CTRL_FLOAT_CLASS_ID;
}

// Keeps one Entry per (parameter, table index), flattened in declaration order. An entry's
// position in entries_ is also its reference number, so ReplaceReference, GetReference and
// SetReference all use that index. Each Entry has a slot for every kind of value, and the
// parameter's base type decides which slot is used. An animatable entry that holds a controller is
// read and written through it; otherwise the constant in f, i or p is used.
class MemParamBlock : public IParamBlock2 {
public:
    explicit MemParamBlock(const ParamBlockDesc2& desc) : desc_(desc) {
        for (std::size_t d = 0; d < desc_.paramdefs.size(); ++d) {
            const ParamDef& def = desc_.paramdefs[d];
            // first_[d] is the index of parameter d's first entry, and Find adds tabIndex to it.
            // Example: parameter 0 plain, parameter 1 a table of 3, parameter 2 plain gives first_
            // = {0, 1, 4} and 5 entries.
            first_.push_back(int(entries_.size()));
            // A table with tab_size 0 gets no entries, and Find then rejects every tabIndex for
            // it.
            int n = IsTab(def.type) ? def.tab_size : 1;
            for (int tab = 0; tab < n; ++tab) {
                Entry e;
                e.def = int(d);
                e.tab = tab;
                // Animatable values and maps are the block's sub-animatables, so
                // that a walk by name reaches a map's own parameters.
                if (((def.flags & P_ANIMATABLE) && IsAnimatableType(BaseType(def.type))) ||
                    BaseType(def.type) == TYPE_TEXMAP)
                    subs_.push_back(int(entries_.size()));
                entries_.push_back(std::move(e));
            }
        }
    }

    Class_ID ClassID() override { return Class_ID(0x82, 0); }
    ParamBlockDesc2* GetDesc() override { return &desc_; }
    BlockID ID() override { return desc_.ID; }
    int NumParams() override { return desc_.Count(); }
    ParamID IndextoID(int index) override {
        // An index outside 0..NumParams()-1 yields ParamID(-1).
        return index >= 0 && index < NumParams() ? desc_.paramdefs[std::size_t(index)].ID : ParamID(-1);
    }
    int IDtoIndex(ParamID id) override { return desc_.IDtoIndex(id); }
    MSTR GetLocalName(ParamID id, int tabIndex) override {
        // An unknown ID gives an empty name. A table entry that has its own name in
        // tab_local_names gets that name; other entries get the parameter's name. SubAnimName
        // relies on this.
        const ParamDef* def = desc_.GetParamDefByID(id);
        if (!def) return MSTR();
        if (tabIndex >= 0 && tabIndex < int(def->tab_local_names.size())) return def->tab_local_names[std::size_t(tabIndex)];
        return def->local_name;
    }
    int GetParameterType(ParamID id) override {
        const ParamDef* def = desc_.GetParamDefByID(id);
        return def ? def->type : -1;
    }
    int Count(ParamID id) override {
        const ParamDef* def = desc_.GetParamDefByID(id);
        // An unknown ID counts 0 values and a non-table parameter counts 1.
        return !def ? 0 : (IsTab(def->type) ? def->tab_size : 1);
    }

    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& ivalid, int tabIndex) override {
        // The accept filter makes a request of the wrong type return FALSE instead of reading
        // another slot. Only the controller path narrows ivalid; a constant leaves it as passed.
        Entry* e = Find(id, tabIndex, [](int b) { return IsFloatType(b); });
        if (!e) return FALSE;
        if (Control* c = Ctrl(*e)) c->GetValue(t, &v, ivalid, CTRL_ABSOLUTE);
        else v = e->f;
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& ivalid, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_INT || b == TYPE_BOOL; });
        if (!e) return FALSE;
        if (Control* c = Ctrl(*e)) {
            float f = 0;
            c->GetValue(t, &f, ivalid, CTRL_ABSOLUTE);
            // Rounds half away from zero: 2.5 gives 3, -2.5 gives -3, and -1.4 becomes -1.9, which
            // truncates to -1.
            v = int(f < 0 ? f - 0.5f : f + 0.5f);
        } else {
            v = e->i;
        }
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& ivalid, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_POINT3 || b == TYPE_RGBA; });
        if (!e) return FALSE;
        if (Control* c = Ctrl(*e)) c->GetValue(t, &v, ivalid, CTRL_ABSOLUTE);
        else v = e->p;
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& ivalid, int tabIndex) override {
        Point3 p;
        // Goes through the Point3 overload, so it serves POINT3 and RGBA parameters alike.
        if (!GetValue(id, t, p, ivalid, tabIndex)) return FALSE;
        v = Color(p);
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue t, MSTR& v, Interval&, int tabIndex) override {
        // Strings are never animated, so the time and the validity interval are ignored.
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_STRING || b == TYPE_FILENAME; });
        if (!e) return FALSE;
        v = e->s;
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue, Texmap*& v, Interval&, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_TEXMAP; });
        if (!e) return FALSE;
        // The type filter ensures that ref was set by the SetRef call of the same type.
        v = static_cast<Texmap*>(e->ref);
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue, PBBitmap*& v, Interval&, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_BITMAP; });
        if (!e) return FALSE;
        // Returns the entry's own copy, which lives until the next bitmap SetValue or the block's
        // destruction.
        v = e->bitmap.get();
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue, Mtl*& v, Interval&, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_MTL; });
        if (!e) return FALSE;
        v = static_cast<Mtl*>(e->ref);
        return TRUE;
    }
    BOOL GetValue(ParamID id, TimeValue, INode*& v, Interval&, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_INODE; });
        if (!e) return FALSE;
        v = static_cast<INode*>(e->ref);
        return TRUE;
    }

    BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return IsFloatType(b); });
        if (!e) return FALSE;
        // With a controller the value is keyed at t; without one the constant changes for all
        // times. Changed notifies dependents and returns TRUE.
        if (Control* c = Ctrl(*e)) c->SetValue(t, &v, 1, CTRL_ABSOLUTE);
        else e->f = v;
        return Changed();
    }
    BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_INT || b == TYPE_BOOL; });
        if (!e) return FALSE;
        if (Control* c = Ctrl(*e)) {
            float f = float(v);
            c->SetValue(t, &f, 1, CTRL_ABSOLUTE);
        } else {
            e->i = v;
        }
        return Changed();
    }
    BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_POINT3 || b == TYPE_RGBA; });
        if (!e) return FALSE;
        // Copied because the controller's SetValue takes a non-const pointer.
        Point3 p = v;
        if (Control* c = Ctrl(*e)) c->SetValue(t, &p, 1, CTRL_ABSOLUTE);
        else e->p = v;
        return Changed();
    }
    BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) override {
        return SetValue(id, t, Point3(v), tabIndex);
    }
    BOOL SetValue(ParamID id, TimeValue, const MSTR& v, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_STRING || b == TYPE_FILENAME; });
        if (!e) return FALSE;
        e->s = v;
        return Changed();
    }
    BOOL SetValue(ParamID id, TimeValue, Texmap* v, int tabIndex) override {
        return SetRef(id, tabIndex, TYPE_TEXMAP, v);
    }
    BOOL SetValue(ParamID id, TimeValue, const PBBitmap* v, int tabIndex) override {
        Entry* e = Find(id, tabIndex, [](int b) { return b == TYPE_BITMAP; });
        if (!e) return FALSE;
        // Stores a copy of the caller's bitmap; a null pointer clears the slot.
        e->bitmap = v ? std::make_unique<PBBitmap>(*v) : nullptr;
        return Changed();
    }
    BOOL SetValue(ParamID id, TimeValue, Mtl* v, int tabIndex) override { return SetRef(id, tabIndex, TYPE_MTL, v); }
    BOOL SetValue(ParamID id, TimeValue, INode* v, int tabIndex) override {
        return SetRef(id, tabIndex, TYPE_INODE, static_cast<ReferenceTarget*>(v));
    }

    Control* GetControllerByID(ParamID id, int tabIndex) override {
        // Returns null for a parameter of animatable type that lacks P_ANIMATABLE, because Ctrl
        // checks the flag.
        Entry* e = Find(id, tabIndex, [](int b) { return IsAnimatableType(b); });
        return e ? Ctrl(*e) : nullptr;
    }

    BOOL SetControllerByID(ParamID id, int tabIndex, Control* c, bool preserveValue = true) override {
        Entry* e = Find(id, tabIndex, [](int b) { return IsAnimatableType(b); });
        // Parameters without P_ANIMATABLE, and controllers of the wrong super class, are refused.
        // A null c removes the controller, after which reads fall back to f, i or p, which keep
        // whatever they held before the controller was set.
        if (!e || !Animatable_(*e)) return FALSE;
        const int base = BaseType(desc_.paramdefs[std::size_t(e->def)].type);
        if (c && c->SuperClassID() != ControllerKind(base)) return FALSE;
        // Seeds a keyless new controller with the current constant at time 0, but only when no
        // controller is present. Replacing one controller with another does not carry the old
        // value over.
        if (c && preserveValue && !Ctrl(*e) && c->NumKeys() == 0) {
            if (IsFloatType(base)) {
                float f = e->f;
                c->SetValue(0, &f, 1, CTRL_ABSOLUTE);
            } else if (base == TYPE_INT || base == TYPE_BOOL) {
                float f = float(e->i);
                c->SetValue(0, &f, 1, CTRL_ABSOLUTE);
            } else {
                Point3 p = e->p;
                c->SetValue(0, &p, 1, CTRL_ABSOLUTE);
            }
        }
        // The entry's position in entries_ is its reference number.
        ReplaceReference(int(e - entries_.data()), c);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        // The set of sub-animatables changed, not only their values.
        NotifyDependents(FOREVER, 0, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    int NumSubs() override { return int(subs_.size()); }
    Animatable* SubAnim(int i) override {
        // Null while an animatable entry has no controller or a map slot is empty.
        return i >= 0 && i < NumSubs() ? entries_[std::size_t(subs_[std::size_t(i)])].ref : nullptr;
    }
    MSTR SubAnimName(int i) override {
        if (i < 0 || i >= NumSubs()) return MSTR();
        const Entry& e = entries_[std::size_t(subs_[std::size_t(i)])];
        return GetLocalName(desc_.paramdefs[std::size_t(e.def)].ID, e.tab);
    }
    int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < NumSubs() ? subs_[std::size_t(subNum)] : -1; }
    BOOL AssignController(Animatable* control, int subAnim) override {
        if (subAnim < 0 || subAnim >= NumSubs()) return FALSE;
        const Entry& e = entries_[std::size_t(subs_[std::size_t(subAnim)])];
        // Checked before the cast: anything animatable may be offered.
        if (control && control->SuperClassID() != ControllerKind(BaseType(desc_.paramdefs[std::size_t(e.def)].type)))
            return FALSE;
        // Map sub-animatables fail here, because Find in SetControllerByID rejects TYPE_TEXMAP.
        return SetControllerByID(desc_.paramdefs[std::size_t(e.def)].ID, e.tab, static_cast<Control*>(control));
    }

    int NumRefs() override { return int(entries_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? entries_[std::size_t(i)].ref : nullptr;
    }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) override {
        // partID carries the address where the dimension is to be written; REF_STOP ends
        // propagation of the message.
        if (message == REFMSG_GET_PARAM_DIM) {
            *reinterpret_cast<ParamDimension**>(partID) = defaultDim();
            return REF_STOP;
        }
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        // A block built from the same descriptor has the same entry layout, so entries copy index
        // by index. Constants are copied, bitmaps are deep-copied, and references are cloned
        // through remap.
        auto* b = new MemParamBlock(desc_);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& from = entries_[i];
            Entry& to = b->entries_[i];
            to.f = from.f;
            to.i = from.i;
            to.p = from.p;
            to.s = from.s;
            if (from.bitmap) to.bitmap = std::make_unique<PBBitmap>(*from.bitmap);
            if (from.ref) {
                int base = BaseType(desc_.paramdefs[std::size_t(from.def)].type);
                // Nodes are shared, everything else is cloned with the block.
                b->ReplaceReference(int(i), base == TYPE_INODE ? from.ref : remap.CloneRef(from.ref));
            }
        }
        // Runs after the references are in place on the copy.
        BaseClone(this, b, remap);
        return b;
    }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        // Reached through ReplaceReference; indices outside the table are ignored.
        if (i >= 0 && i < NumRefs()) entries_[std::size_t(i)].ref = rtarg;
    }

private:
    struct Entry {
        int def = 0;
        int tab = 0;
        float f = 0;
        int i = 0;
        Point3 p;
        MSTR s;
        std::unique_ptr<PBBitmap> bitmap;
        ReferenceTarget* ref = nullptr; // controller, map, material or node
    };

    template <class Accept>
    Entry* Find(ParamID id, int tabIndex, Accept accept) {
        int d = desc_.IDtoIndex(id);
        if (d < 0) return nullptr;
        const ParamDef& def = desc_.paramdefs[std::size_t(d)];
        if (!accept(BaseType(def.type))) return nullptr;
        int n = IsTab(def.type) ? def.tab_size : 1;
        if (tabIndex < 0 || tabIndex >= n) return nullptr;
        return &entries_[std::size_t(first_[std::size_t(d)] + tabIndex)];
    }
    bool Animatable_(const Entry& e) const {
        const ParamDef& def = desc_.paramdefs[std::size_t(e.def)];
        return (def.flags & P_ANIMATABLE) && IsAnimatableType(BaseType(def.type));
    }
    // Casts ref only for animatable entries; for a map, material or node entry ref holds no
    // controller.
    Control* Ctrl(const Entry& e) const { return Animatable_(e) ? static_cast<Control*>(e.ref) : nullptr; }
    BOOL SetRef(ParamID id, int tabIndex, int type, ReferenceTarget* target) {
        // The filter requires an exact base-type match, so a node cannot be stored in a material
        // slot.
        Entry* e = Find(id, tabIndex, [type](int b) { return b == type; });
        if (!e) return FALSE;
        ReplaceReference(int(e - entries_.data()), target);
        return Changed();
    }
    BOOL Changed() {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return TRUE;
    }

    // The block's own copy of the descriptor; GetDesc returns a pointer to it.
    ParamBlockDesc2 desc_;
    std::vector<Entry> entries_;
    std::vector<int> first_; // first entry of each parameter
    std::vector<int> subs_;  // entries that are sub-animatables
};

} // namespace

// Each call builds a separate block with its own copy of desc.
IParamBlock2* CreateParameterBlock2(const ParamBlockDesc2& desc) { return new MemParamBlock(desc); }

ParamDef MakeParamDef(ParamID id, const MSTR& intName, const MSTR& localName, int type, bool animatable, int tabSize) {
    ParamDef d;
    d.ID = id;
    d.int_name = intName;
    d.local_name = localName;
    d.type = type;
    // The only flag this sets is P_ANIMATABLE. tabSize is used only when type is a table type, as
    // Count and the constructor check IsTab.
    d.flags = animatable ? P_ANIMATABLE : 0;
    d.tab_size = tabSize;
    return d;
}
