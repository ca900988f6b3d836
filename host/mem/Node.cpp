// Scene nodes: hierarchy, transform and visibility controllers, object, material.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "maxsdk/Mtl.h"
#include "mem/Controllers.h"
#include "mem/MemInterface.h"

namespace {

enum NodeRef { kTM, kObject, kMtl, kVis, kNumRefs };

class MemNode : public INode {
public:
    MemNode(MemInterface& host, bool root) : host_(host), root_(root) {
        if (!root) ReplaceReference(kTM, new PRSControl());
    }

    ~MemNode() override {
        // The descendants go first, children before their parents, from a
        // list rather than by recursion, so a hierarchy of any depth can go;
        // the host hears of the whole subtree at once.
        std::vector<MemNode*> descendants = DetachDescendants();
        if (!goneTold_) {
            std::vector<INode*> gone(descendants.begin(), descendants.end());
            gone.push_back(this);
            host_.NodesGone(gone);
        }
        for (auto it = descendants.rbegin(); it != descendants.rend(); ++it) {
            (*it)->goneTold_ = true;
            (*it)->DeleteMe();
        }
        if (parent_) parent_->RemoveChild(this);
        // Whatever looked at this node now looks at nothing.
        SetTarget(nullptr);
        for (MemNode* looker : lookers_) looker->target_ = nullptr;
    }

    void GetClassName(MSTR& s) override { s = _M("Node"); }
    const MCHAR* GetName() override { return name_.c_str(); }
    void SetName(const MCHAR* name) override { name_ = name ? name : _M(""); }

    INode* GetParentNode() override { return parent_; }
    int NumberOfChildren() override { return int(children_.size()); }
    INode* GetChildNode(int i) override {
        return i >= 0 && i < NumberOfChildren() ? children_[std::size_t(i)] : nullptr;
    }
    void AttachChild(INode* node, int keepTM) override {
        auto* child = static_cast<MemNode*>(node);
        if (!child || child == this || child->root_) return;
        // A cycle needs the child above this node, which a childless child
        // cannot be (the common case of building a hierarchy top down).
        if (!child->children_.empty())
            for (MemNode* p = this; p; p = p->parent_)
                if (p == child) return; // would make a cycle
        TimeValue t = host_.GetTime();
        Matrix3 world = child->GetNodeTM(t);
        if (child->parent_) child->parent_->RemoveChild(child);
        child->parent_ = this;
        children_.push_back(child);
        if (keepTM) child->SetNodeTM(t, world);
    }
    BOOL IsRootNode() override { return root_; }

    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override {
        // Each transform controller applies its local matrix onto its parent's,
        // from the topmost ancestor down (a loop, for hierarchies of any depth).
        std::vector<MemNode*> chain;
        for (MemNode* n = this; n && !n->root_; n = n->parent_) chain.push_back(n);
        Matrix3 m;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (Control* c = (*it)->tm_) {
                Interval iv = FOREVER;
                c->GetValue(t, &m, iv, CTRL_RELATIVE);
                if (valid) *valid &= iv;
            }
            if ((*it)->target_) (*it)->LookAtTarget(t, m);
        }
        return m;
    }
    void SetNodeTM(TimeValue t, const Matrix3& tm) override {
        if (root_ || !tm_) return;
        Matrix3 local = tm * Inverse(GetParentTM(t));
        tm_->SetValue(t, &local, 1, CTRL_ABSOLUTE);
    }
    Matrix3 GetParentTM(TimeValue t) override { return parent_ ? parent_->GetNodeTM(t) : Matrix3(); }
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override { return OffsetTM() * GetNodeTM(t, valid); }
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval* valid = nullptr) override { return GetObjectTM(t, valid); }
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr) override { return GetObjectTM(t, valid); }
    Point3 GetObjOffsetPos() override { return offsetPos_; }
    void SetObjOffsetPos(const Point3& p) override { offsetPos_ = p; }
    Quat GetObjOffsetRot() override { return offsetRot_; }
    void SetObjOffsetRot(const Quat& q) override { offsetRot_ = q; }
    ScaleValue GetObjOffsetScale() override { return offsetScale_; }
    void SetObjOffsetScale(const ScaleValue& s) override { offsetScale_ = s; }

    const ObjectState& EvalWorldState(TimeValue t, BOOL) override {
        state_ = object_ ? object_->Eval(t) : ObjectState();
        return state_;
    }
    Object* GetObjectRef() override { return object_; }
    void SetObjectRef(Object* obj) override { ReplaceReference(kObject, obj); }
    Control* GetTMController() override { return tm_; }
    BOOL SetTMController(Control* c) override {
        if (root_ || (c && c->SuperClassID() != CTRL_MATRIX3_CLASS_ID)) return FALSE;
        ReplaceReference(kTM, c);
        return TRUE;
    }
    Control* GetVisController() override { return vis_; }
    void SetVisController(Control* c) override { ReplaceReference(kVis, c); }
    float GetVisibility(TimeValue t, Interval* valid = nullptr) override {
        if (!vis_) return 1.f;
        float v = 1.f;
        Interval iv = FOREVER;
        vis_->GetValue(t, &v, iv, CTRL_ABSOLUTE);
        if (valid) *valid &= iv;
        return v;
    }
    Mtl* GetMtl() override { return mtl_; }
    void SetMtl(Mtl* m) override { ReplaceReference(kMtl, m); }
    INode* GetTarget() override { return target_; }
    void SetTarget(INode* target) {
        if (target_) static_cast<MemNode*>(target_)->lookers_.erase(this);
        target_ = target;
        if (target_) static_cast<MemNode*>(target_)->lookers_.insert(this);
    }

    int IsNodeHidden(BOOL) override { return hidden_; }
    void Hide(BOOL onOff) override { hidden_ = onOff != 0; }
    int Selected() override { return host_.IsSelected(this); }
    BOOL IsGroupHead() override { return groupHead_; }
    BOOL IsGroupMember() override { return groupMember_; }
    void SetGroupHead(BOOL b) override { groupHead_ = b != 0; }
    void SetGroupMember(BOOL b) override { groupMember_ = b != 0; }

    void GetUserPropBuffer(MSTR& buf) override { buf = userProps_; }
    void SetUserPropBuffer(const MSTR& buf) override { userProps_ = buf; }
    DWORD GetWireColor() override { return wire_; }
    void SetWireColor(DWORD color) override { wire_ = color; }

    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override {
        if (i == 0) return vis_;
        if (i == 1) return tm_;
        return i == 2 ? object_ : nullptr;
    }
    MSTR SubAnimName(int i) override {
        return i == 0 ? MSTR(_M("Visibility")) : (i == 1 ? MSTR(_M("Transform")) : (i == 2 ? MSTR(_M("Object")) : MSTR()));
    }
    int NumRefs() override { return kNumRefs; }
    RefTargetHandle GetReference(int i) override {
        switch (i) {
        case kTM: return tm_;
        case kObject: return object_;
        case kMtl: return mtl_;
        case kVis: return vis_;
        default: return nullptr;
        }
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) override {
        if (message == REFMSG_GET_PARAM_DIM) {
            *reinterpret_cast<ParamDimension**>(partID) = defaultDim();
            return REF_STOP;
        }
        return REF_SUCCEED;
    }
    // Nodes belong to the scene tree, not to whoever references them.
    void MaybeAutoDelete() override {}

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        switch (i) {
        case kTM: tm_ = static_cast<Control*>(rtarg); break;
        case kObject: object_ = static_cast<Object*>(rtarg); break;
        case kMtl: mtl_ = static_cast<Mtl*>(rtarg); break;
        case kVis: vis_ = static_cast<Control*>(rtarg); break;
        default: break;
        }
    }

private:
    // Every descendant in pre-order, with all their links cut, so that
    // deleting them in any order touches no other node of the list.
    std::vector<MemNode*> DetachDescendants() {
        std::vector<MemNode*> list;
        std::vector<MemNode*> stack(children_.rbegin(), children_.rend());
        children_.clear();
        while (!stack.empty()) {
            MemNode* n = stack.back();
            stack.pop_back();
            n->parent_ = nullptr;
            list.push_back(n);
            stack.insert(stack.end(), n->children_.rbegin(), n->children_.rend());
            n->children_.clear();
        }
        return list;
    }
    // A node with a target (target spots and cameras) turns its -Z axis to the
    // target's position, its X axis level (perpendicular to world Z), keeping
    // its position and axis lengths; the nodes below follow. A target that
    // depends on this node's own turn (a target below it) is read without it.
    void LookAtTarget(TimeValue t, Matrix3& m) {
        if (lookingAt_) return;
        lookingAt_ = true;
        const Point3 at = target_->GetNodeTM(t).GetTrans();
        lookingAt_ = false;
        const Point3 from = m.GetTrans();
        const Point3 toTarget = at - from;
        if (toTarget.Length() < 1e-6f) return;
        const Point3 z = Normalize(-toTarget);
        Point3 x = CrossProd(Point3(0, 0, 1), z);
        if (x.Length() < 1e-6f) x = CrossProd(Point3(0, 1, 0), z); // looking straight up or down
        x = Normalize(x);
        const Point3 y = CrossProd(z, x);
        m.SetRow(0, x * m.GetRow(0).Length());
        m.SetRow(1, y * m.GetRow(1).Length());
        m.SetRow(2, z * m.GetRow(2).Length());
    }
    void RemoveChild(MemNode* c) { children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end()); }
    Matrix3 OffsetTM() const {
        Matrix3 r;
        offsetRot_.MakeMatrix(r);
        Matrix3 m = offsetScale_.ToMatrix() * r;
        m.SetTrans(offsetPos_);
        return m;
    }

    MemInterface& host_;
    bool root_;
    MSTR name_;
    MemNode* parent_ = nullptr;
    std::vector<MemNode*> children_;
    Control* tm_ = nullptr;
    Object* object_ = nullptr;
    Mtl* mtl_ = nullptr;
    Control* vis_ = nullptr;
    INode* target_ = nullptr;
    std::unordered_set<MemNode*> lookers_; // the nodes whose target this is
    bool goneTold_ = false;                // the host heard of it with an ancestor
    bool lookingAt_ = false;
    Point3 offsetPos_;
    Quat offsetRot_;
    ScaleValue offsetScale_;
    ObjectState state_;
    MSTR userProps_;
    DWORD wire_ = RGB(0, 0, 0);
    bool hidden_ = false;
    bool groupHead_ = false;
    bool groupMember_ = false;
};

} // namespace

INode* NewMemNode(MemInterface& host, bool root) { return new MemNode(host, root); }

void SetNodeTarget(INode* node, INode* target) { static_cast<MemNode*>(node)->SetTarget(target); }
