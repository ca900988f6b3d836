/*
 * Loads a scene-file document into the host's scene. ReadScene resets the scene, and Reader first
 * collects every "$id" definition, then creates all nodes parents first, fills each one, and adds
 * the listed scene materials. Objects are built on demand through Any, which resolves "$ref"
 * against nodes, objects already built and definitions, so references may point anywhere in the
 * document. Every object made is handed at once to a Keeper; if any exception ends the load, the
 * scene is reset and the keeper released, and on success the keeper drops its references after the
 * scene has taken its own. The animate button is off while values are set and is restored either
 * way.
 */
#include "zyhost/SceneReader.h"

#include <cstring>
#include <map>
#include <set>

#include "maxsdk/Max.h"
#include "mem/ChunkStreams.h"
#include "mem/Controllers.h"
#include "mem/Factories.h"
#include "mem/Objects.h"
#include "zyhost/ChunkText.h"
#include "zyhost/SceneKinds.h"

namespace zyhost {

namespace {

// Together with the 100-frame default range below, this applies whenever the document leaves
// "ticksPerFrame" or "animationRange" out.
constexpr int kDefaultTicksPerFrame = 160;

MSTR Wide(const std::string& s) { return FromUTF8(s); }

// Names a super class for error messages. Every super class IsObjectSuper accepts reads as "a
// scene object", and any other unlisted one falls back to its hex id.
std::string Describe(SClass_ID sid) {
    switch (sid) {
    case BASENODE_CLASS_ID: return "a node";
    case MATERIAL_CLASS_ID: return "a material";
    case TEXMAP_CLASS_ID: return "a texture map";
    case OSM_CLASS_ID: return "a modifier";
    case CUST_ATTRIB_CLASS_ID: return "a custom attribute";
    case CTRL_FLOAT_CLASS_ID: return "a float controller";
    case CTRL_POINT3_CLASS_ID: return "a point3 controller";
    case CTRL_MATRIX3_CLASS_ID: return "a transform controller";
    case CTRL_POSITION_CLASS_ID: return "a position controller";
    case CTRL_ROTATION_CLASS_ID: return "a rotation controller";
    case CTRL_SCALE_CLASS_ID: return "a scale controller";
    default: return IsObjectSuper(sid) ? "a scene object" : "an object of super class " + HexId(sid);
    }
}

// A scale is either a bare point3 (scale with no axis) or an object with "scale" and "axis"
// members.
ScaleValue ReadScale(const JsonCursor& c) {
    if (c.IsArray()) return ScaleValue(c.ToPoint3());
    return ScaleValue(c.Member("scale").ToPoint3(), c.Member("axis").ToQuat());
}

// Holds a reference to every object made while loading, so that nothing leaks:
// releasing it deletes what the scene did not take up.
class Keeper : public ReferenceMaker {
public:
    ~Keeper() override { Release(); }
    // The slot list grows by one null entry before ReplaceReference, so the new index is in range
    // when SetReference is called for it; SetReference ignores indices outside the list.
    void Keep(ReferenceTarget* t) {
        refs_.push_back(nullptr);
        ReplaceReference(int(refs_.size()) - 1, t);
    }
    void Release() {
        // Clears the slots through the reference system before the list itself is emptied. The
        // destructor calls this too, so a keeper released early and then destroyed finds an empty
        // list.
        DeleteAllRefsFromMe();
        refs_.clear();
    }
    int NumRefs() override { return int(refs_.size()); }
    // Out-of-range indices give null instead of reading past the list.
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < NumRefs() ? refs_[std::size_t(i)] : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i >= 0 && i < NumRefs()) refs_[std::size_t(i)] = t;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

// Turns one document into scene content. The maps below are shared by every method, so an id
// defined deep inside one object can be used from any other. Every failure goes through
// JsonCursor::Fail at the place in the document where it arose.
class Reader {
public:
    Reader(MemInterface& host, Keeper& keeper) : host_(host), keeper_(keeper) {}

    // Ids are collected before anything is built, so references may point forward. Every node
    // exists before any node is filled, so targets, bones and node parameters can name nodes
    // anywhere in the list.
    void Scene(const JsonCursor& doc) {
        doc.ExpectObject();
        // A missing "format" or "version" member is accepted; only a different format name or a
        // higher version is refused.
        if (auto f = doc.Optional("format"); f && f->String() != kFormatName)
            f->Fail("not a scene file of this host (format \"" + f->String() + "\")");
        if (auto v = doc.Optional("version"); v && v->Int() > kFormatVersion)
            v->Fail("scene format version " + std::to_string(v->Int()) + " is newer than this host reads (" +
                    std::to_string(kFormatVersion) + ")");
        CollectIds(doc);
        // Defaults are set before the optional members are read. A document without them gets 160
        // ticks per frame and a range of 0 to 16000 ticks.
        SetTicksPerFrame(kDefaultTicksPerFrame);
        host_.SetAnimRange(Interval(0, 100 * kDefaultTicksPerFrame));
        if (auto tpf = doc.Optional("ticksPerFrame")) {
            int t = tpf->Int();
            // For example, 160 divides 4800 and passes, while 7 or 0 fails here at the member's
            // place.
            if (t <= 0 || TIME_TICKSPERSEC % t != 0) tpf->Fail("ticks per frame must divide 4800");
            SetTicksPerFrame(t);
        }
        if (auto range = doc.Optional("animationRange")) {
            range->ExpectArray(2);
            int a = range->Element(0).Int(), b = range->Element(1).Int();
            // Equal ends such as [0, 0] are accepted; [10, 5] fails.
            if (a > b) range->Fail("the animation range ends before it starts");
            host_.SetAnimRange(Interval(a, b));
        }
        // Each node is paired with its cursor, so filling can run in a second pass after every
        // node exists.
        std::vector<std::pair<INode*, JsonCursor>> nodes;
        if (auto list = doc.Optional("nodes")) CreateNodes(*list, nodes);
        for (auto& [node, c] : nodes) FillNode(node, c);
        if (auto mtls = doc.Optional("materials")) {
            for (std::size_t i = 0; i < mtls->Size(); ++i) {
                JsonCursor m = mtls->Element(i);
                // An element may be a definition or a "$ref"; either way only materials and
                // texture maps are accepted.
                ReferenceTarget* t = Any(m);
                if (t->SuperClassID() != MATERIAL_CLASS_ID && t->SuperClassID() != TEXMAP_CLASS_ID)
                    m.Fail("expected a material or a texture map, found " + Describe(t->SuperClassID()));
                host_.GetSceneMtls().Add(static_cast<MtlBase*>(t));
            }
        }
        // The document's "file" member sets the current path, and "time" sets the scene time last,
        // after all content exists.
        if (auto file = doc.Optional("file")) host_.SetCurFilePath(Wide(file->String()));
        if (auto time = doc.Optional("time")) host_.SetTime(time->Int(), FALSE);
    }

private:
    // ---- ids and references ----

    // Every "$id" of the document, found with a stack of its own; a place's pointer
    // is spelled out only for the objects that carry an id.
    void CollectIds(const JsonCursor& doc) {
        // One open value: the value itself, the iterator to its next child, the running index for
        // array children, and its pointer token within its parent.
        struct Frame {
            const Json* value;
            Json::const_iterator next;
            std::size_t index;
            std::string token; // of this value in its parent
        };
        // The pointer of the top frame: doc's own pointer followed by each token from stack[1] on,
        // since stack[0] is doc itself with an empty token. For example, frames doc, "nodes" and
        // "2" give doc's pointer plus "/nodes/2".
        auto pointer = [&](const std::vector<Frame>& stack) {
            std::string p = doc.Pointer();
            for (std::size_t i = 1; i < stack.size(); ++i) p += "/" + stack[i].token;
            return p;
        };
        std::vector<Frame> stack;
        auto enter = [&](const Json& v, std::string token) {
            stack.push_back(Frame{&v, v.begin(), 0, std::move(token)});
            // Only objects carrying "$id" get a cursor, so pointers are built only for them.
            if (!v.is_object() || !v.contains("$id")) return;
            JsonCursor c(v, pointer(stack));
            JsonCursor id = c.Member("$id");
            std::string name = id.String();
            // The first definition stays in the map, and a second one fails at its own "$id"
            // member.
            if (!definitions_.emplace(name, c).second) id.Fail("the id \"" + name + "\" is defined twice");
        };
        enter(doc.Value(), {});
        while (!stack.empty()) {
            Frame& f = stack.back();
            // Scalars and fully visited containers are popped; a scalar is pushed by enter and
            // popped on the next round.
            if (!f.value->is_structured() || f.next == f.value->end()) {
                stack.pop_back();
                continue;
            }
            auto it = f.next++;
            // Object keys are escaped through PointerToken, and array elements use their index.
            std::string token = f.value->is_object() ? PointerToken(it.key()) : std::to_string(f.index);
            ++f.index;
            enter(*it, std::move(token)); // may reallocate the stack: f is not used after this
        }
    }

    // A node, a built object, or the object defined elsewhere under that id.
    ReferenceTarget* Resolve(const JsonCursor& ref) {
        std::string id = ref.String();
        // A node's "$id" is also in definitions_, so looking in nodes_ first keeps Any from
        // treating a node's entry as an object to build.
        if (auto n = nodes_.find(id); n != nodes_.end()) return n->second;
        if (auto b = built_.find(id); b != built_.end()) return b->second;
        auto d = definitions_.find(id);
        if (d == definitions_.end()) ref.Fail("dangling reference: nothing has the id \"" + id + "\"");
        // An id that is defined but not yet built is built here, from its definition, whatever its
        // order in the file.
        return Any(d->second);
    }

    // Every object value: a reference, or a definition (built once).
    ReferenceTarget* Any(const JsonCursor& c) {
        c.ExpectObject();
        // An object with "$ref" stands only for the referenced object; any other members it has
        // are not read.
        if (auto ref = c.Optional("$ref")) return Resolve(*ref);
        // Objects built inside objects, also through references to objects defined
        // elsewhere: bounded, so that no chain of references exhausts the stack.
        struct Level {
            int& depth;
            // Increments depth_ on entry and decrements it on every exit, including by exception,
            // so depth_ counts the Any calls in progress, with Resolve's calls included.
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(depth_);
        if (depth_ > kMaxObjectNesting)
            c.Fail("objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels (counting references)");
        std::string id;
        if (auto idc = c.Optional("$id")) {
            id = idc->String();
            if (auto b = built_.find(id); b != built_.end()) return b->second;
            // building_ holds the ids whose Build is still running, so meeting one again means a
            // cycle. An example is a derived object whose "base" refers to its own id.
            if (!building_.insert(id).second) c.Fail("the object \"" + id + "\" refers to itself");
        }
        ReferenceTarget* t = Build(c);
        // Most builders already kept the object so that a failure inside Build releases it; the
        // keeper then holds two references to it, and Release drops both.
        keeper_.Keep(t);
        // Extras run after Build, so application data and custom attributes go onto the finished
        // object.
        Extras(t, c);
        if (!id.empty()) {
            building_.erase(id);
            // Recorded only once everything has succeeded. After an exception the id stays in
            // building_, but the whole load is abandoned then.
            built_[id] = t;
        }
        return t;
    }

    // Builds or resolves the object first and then checks its super class, so the message names
    // both the wanted kind and the found kind.
    ReferenceTarget* Expect(const JsonCursor& c, SClass_ID sid) {
        ReferenceTarget* t = Any(c);
        if (t->SuperClassID() != sid) c.Fail("expected " + Describe(sid) + ", found " + Describe(t->SuperClassID()));
        return t;
    }
    template <class T>
    T* Optional(const JsonCursor& parent, std::string_view key, SClass_ID sid) {
        auto c = parent.Optional(key);
        // An absent or null member gives nullptr; a present one must have super class sid, and the
        // cast to T rests on that check alone.
        return c && !c->IsNull() ? static_cast<T*>(Expect(*c, sid)) : nullptr;
    }
    INode* NodeRef(const JsonCursor& c) { return static_cast<INode*>(Expect(c, BASENODE_CLASS_ID)); }

    // Dispatches on "type". The "point", "bone" and "target" types take no members of their own,
    // and an unknown type fails at the "type" member.
    ReferenceTarget* Build(const JsonCursor& c) {
        std::string type = c.Member("type").String();
        if (type == "prs") return Prs(c);
        if (KeyedType(type)) return Keyed(c, type);
        if (type == "mesh") return MeshObject(c);
        if (type == "shape") return Shape(c);
        if (type == "dummy") return Dummy(c);
        if (type == "point") return NewPointHelperObject();
        if (type == "bone") return NewBoneObject();
        if (type == "target") return NewTargetObject();
        if (type == "light") return LightObject(c);
        if (type == "derived") return Derived(c);
        if (type == "skin") return Skin(c);
        if (type == "editMesh") return WithEnabled(NewEditMeshModifier(), c);
        if (type == "xform") {
            auto* x = new XFormModifier();
            x->SetMatrix(c.Member("matrix").ToMatrix3());
            return WithEnabled(x, c);
        }
        if (type == "standard") return Standard(c);
        if (type == "multi") return Multi(c);
        if (type == "deck") return Deck(c);
        if (type == "bitmap") return Bitmap(c);
        if (type == "composite") return Composite(c);
        if (type == "plugin") return Plugin(c);
        c.Member("type").Fail("unknown object type \"" + type + "\"");
    }

    void Extras(Animatable* a, const JsonCursor& c) {
        if (auto list = c.Optional("appData")) {
            for (std::size_t i = 0; i < list->Size(); ++i) {
                JsonCursor e = list->Element(i);
                JsonCursor cls = e.Member("class");
                cls.ExpectArray(2);
                JsonCursor data = e.Member("data");
                // Decodes the hex text and fails when it is not hexadecimal bytes.
                auto bytes = FromHex(data.String());
                if (!bytes) data.Fail("application data must be hexadecimal bytes");
                Class_ID owner(cls.Element(0).UInt32(), cls.Element(1).UInt32());
                SClass_ID ownerSuper = e.Member("superClass").UInt32();
                DWORD subId = e.Member("subId").UInt32();
                // Allocated only once nothing else can fail: the host owns it from here.
                void* p = MAX_malloc(bytes->size());
                // An empty chunk skips the copy, and its size of 0 is still passed on.
                if (!bytes->empty()) std::memcpy(p, bytes->data(), bytes->size());
                a->AddAppDataChunk(owner, ownerSuper, subId, DWORD(bytes->size()), p);
            }
        }
        if (auto list = c.Optional("customAttributes")) {
            for (std::size_t i = 0; i < list->Size(); ++i) {
                auto* ca = static_cast<CustAttrib*>(Expect(list->Element(i), CUST_ATTRIB_CLASS_ID));
                a->AllocCustAttribContainer();
                a->GetCustAttribContainer()->AppendCustAttrib(ca);
            }
        }
    }

    // ---- nodes ----

    // Creates the nodes, parents before children and siblings in order, with a stack
    // of its own (a scene's depth is the file's choice).
    void CreateNodes(const JsonCursor& top, std::vector<std::pair<INode*, JsonCursor>>& out) {
        // One open children list: the list, the index of the next node to create in it, and the
        // parent node that list's nodes get.
        struct Pending {
            JsonCursor list;
            std::size_t next;
            INode* parent;
        };
        top.ExpectArray();
        std::vector<Pending> stack{Pending{top, 0, nullptr}};
        while (!stack.empty()) {
            Pending& p = stack.back();
            // A finished list is popped and its parent's siblings resume, so creation is
            // depth-first: each node's descendants follow it directly in out.
            if (p.next == p.list.Size()) {
                stack.pop_back();
                continue;
            }
            JsonCursor c = p.list.Element(p.next++);
            c.ExpectObject();
            INode* node = host_.CreateNode(Wide(c.Member("name").String()), nullptr, p.parent);
            // Only node ids go into nodes_, which Resolve checks first.
            if (auto id = c.Optional("$id")) nodes_[id->String()] = node;
            out.emplace_back(node, c);
            if (auto children = c.Optional("children")) {
                children->ExpectArray();
                // The stack has one entry per open level, so once it holds kMaxNodeDepth entries
                // any further non-empty children list is refused. An empty list is still pushed
                // and popped on the next round.
                if (stack.size() >= std::size_t(kMaxNodeDepth) && children->Size() > 0)
                    children->Fail("nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
                stack.push_back(Pending{*children, 0, node}); // p is not used after this
            }
        }
    }

    void FillNode(INode* n, const JsonCursor& c) {
        // The defaults for absent members are visible, no user properties, and neither group head
        // nor group member.
        n->Hide(c.Bool("hidden", false));
        n->SetUserPropBuffer(Wide(c.String("userProps", "")));
        if (auto w = c.Optional("wireColor")) {
            w->ExpectArray(3);
            int rgb[3];
            for (int i = 0; i < 3; ++i) {
                rgb[i] = w->Element(std::size_t(i)).Int();
                // For example, [255, 128, 0] passes, while 256 or -1 fails at that component.
                if (rgb[i] < 0 || rgb[i] > 255) w->Element(std::size_t(i)).Fail("a colour component is 0 ... 255");
            }
            n->SetWireColor(RGB(rgb[0], rgb[1], rgb[2]));
        }
        n->SetGroupHead(c.Bool("groupHead", false));
        n->SetGroupMember(c.Bool("groupMember", false));
        if (auto tm = c.Optional("transform")) {
            // With "matrix", the node's existing transform controller gets that value at time 0.
            // Otherwise the member itself must be a transform controller, given as a definition or
            // a reference, and it replaces the existing one.
            if (tm->Has("matrix")) {
                Matrix3 local = tm->Member("matrix").ToMatrix3();
                n->GetTMController()->SetValue(0, &local, 1, CTRL_ABSOLUTE);
            } else {
                n->SetTMController(static_cast<Control*>(Expect(*tm, CTRL_MATRIX3_CLASS_ID)));
            }
        }
        if (Control* vis = Optional<Control>(c, "visibility", CTRL_FLOAT_CLASS_ID)) n->SetVisController(vis);
        if (auto off = c.Optional("objectOffset")) {
            if (auto p = off->Optional("position")) n->SetObjOffsetPos(p->ToPoint3());
            if (auto r = off->Optional("rotation")) n->SetObjOffsetRot(r->ToQuat());
            if (auto s = off->Optional("scale")) n->SetObjOffsetScale(ReadScale(*s));
        }
        // An absent or null "object" leaves the node without an object.
        if (auto obj = c.Optional("object"); obj && !obj->IsNull()) {
            ReferenceTarget* t = Any(*obj);
            if (!IsObjectSuper(t->SuperClassID())) obj->Fail("expected a scene object, found " + Describe(t->SuperClassID()));
            n->SetObjectRef(static_cast<Object*>(t));
        }
        if (Mtl* m = Optional<Mtl>(c, "material", MATERIAL_CLASS_ID)) n->SetMtl(m);
        if (auto t = c.Optional("target"); t && !t->IsNull()) {
            INode* target = NodeRef(*t);
            // A look-at whose chain of targets comes back to the node has no solution.
            std::set<INode*> seen{n};
            // The walk starts at the new target, with seen already holding n. For example, if B
            // already targets A and A now targets B, the walk reaches A and fails; a loop
            // elsewhere in the chain also stops it.
            for (INode* x = target; x; x = x->GetTarget())
                if (!seen.insert(x).second) t->Fail("the node \"" + ToUTF8(n->GetName()) + "\" would look at itself");
            host_.SetNodeTarget(n, target);
        }
        // Node extras are applied last, after the node's object, material and target are set.
        Extras(n, c);
    }

    // ---- controllers ----

    static bool KeyedType(const std::string& t) {
        // Must list exactly the names Keyed tells apart, because Keyed makes an on/off controller
        // for any other name that reaches it.
        return t == "linearFloat" || t == "linearPosition" || t == "linearRotation" || t == "linearScale" ||
               t == "bezierPoint3" || t == "onOff";
    }

    Control* Prs(const JsonCursor& c) {
        Class_ID cid = PRS_CONTROL_CLASS_ID;
        if (auto cls = c.Optional("class")) {
            cls->ExpectArray(2);
            cid = Class_ID(cls->Element(0).UInt32(), cls->Element(1).UInt32());
            // An absent "class" means the plain PRS class; only it and the two biped classes are
            // accepted.
            if (cid != PRS_CONTROL_CLASS_ID && cid != BIPSLAVE_CONTROL_CLASS_ID && cid != BIPBODY_CONTROL_CLASS_ID)
                cls->Fail("not a class the host's transform controller stands in for");
        }
        auto* prs = new PRSControl(cid);
        // Kept before its sub-controllers are read, so a failing sub-controller still has the PRS
        // controller released.
        keeper_.Keep(prs);
        if (Control* p = Optional<Control>(c, "position", CTRL_POSITION_CLASS_ID)) prs->SetPositionController(p);
        if (Control* r = Optional<Control>(c, "rotation", CTRL_ROTATION_CLASS_ID)) prs->SetRotationController(r);
        if (Control* s = Optional<Control>(c, "scale", CTRL_SCALE_CLASS_ID)) prs->SetScaleController(s);
        return prs;
    }

    Control* Keyed(const JsonCursor& c, const std::string& type) {
        // The final branch is reached only by "onOff", because KeyedType admits no other name.
        Control* ctrl = type == "linearFloat"      ? NewLinearFloatControl()
                        : type == "linearPosition" ? NewLinearPositionControl()
                        : type == "linearRotation" ? NewLinearRotationControl()
                        : type == "linearScale"    ? NewLinearScaleControl()
                        : type == "bezierPoint3"   ? NewBezierPoint3Control()
                                                   : NewOnOffControl();
        keeper_.Keep(ctrl);
        IKeyControl* keys = GetKeyControlInterface(ctrl);
        // Shared by toggles and keys, so a duplicate time fails at the later entry.
        std::set<TimeValue> times;
        auto addTime = [&](const JsonCursor& tc) {
            TimeValue t = tc.Int();
            if (!times.insert(t).second) tc.Fail("two keys at time " + std::to_string(t));
            return t;
        };
        if (type == "onOff") {
            // A controller is on by default; "on": false sets the value 0 at time 0.
            if (!c.Bool("on", true)) {
                float off = 0;
                ctrl->SetValue(0, &off, 1, CTRL_ABSOLUTE);
            }
            if (auto toggles = c.Optional("toggles"))
                for (std::size_t i = 0; i < toggles->Size(); ++i) {
                    IKey k;
                    k.time = addTime(toggles->Element(i));
                    keys->AppendKey(&k);
                }
            // Keys are sorted after all are appended, so the file may list the times in any order.
            keys->SortKeys();
            return ctrl;
        }
        // The value is set at time 0 before any keys. The last branch covers both linearPosition
        // and bezierPoint3.
        if (auto v = c.Optional("value")) {
            if (type == "linearFloat") { float f = v->Float(); ctrl->SetValue(0, &f, 1, CTRL_ABSOLUTE); }
            else if (type == "linearRotation") { Quat q = v->ToQuat(); ctrl->SetValue(0, &q, 1, CTRL_ABSOLUTE); }
            else if (type == "linearScale") { ScaleValue s = ReadScale(*v); ctrl->SetValue(0, &s, 1, CTRL_ABSOLUTE); }
            else { Point3 p = v->ToPoint3(); ctrl->SetValue(0, &p, 1, CTRL_ABSOLUTE); }
        }
        if (auto list = c.Optional("keys")) {
            for (std::size_t i = 0; i < list->Size(); ++i) {
                JsonCursor k = list->Element(i);
                if (type == "bezierPoint3") {
                    // Checks the size rather than calling ExpectArray, so both lengths are
                    // allowed.
                    if (k.Size() != 2 && k.Size() != 4) k.Fail("a Bezier key is [time, value] or [time, value, in, out]");
                } else {
                    k.ExpectArray(2);
                }
                TimeValue t = addTime(k.Element(0));
                JsonCursor v = k.Element(1);
                if (type == "linearFloat") { ILinFloatKey key; key.time = t; key.val = v.Float(); keys->AppendKey(&key); }
                else if (type == "linearPosition") { ILinPoint3Key key; key.time = t; key.val = v.ToPoint3(); keys->AppendKey(&key); }
                else if (type == "linearRotation") { ILinRotKey key; key.time = t; key.val = v.ToQuat(); keys->AppendKey(&key); }
                else if (type == "linearScale") { ILinScaleKey key; key.time = t; key.val = ReadScale(v); keys->AppendKey(&key); }
                else {
                    IBezPoint3Key key;
                    key.time = t;
                    key.val = v.ToPoint3();
                    // Tangents are set only for four-element keys; a two-element key keeps the key
                    // type's own tangents.
                    if (k.Size() == 4) {
                        key.intan = k.Element(2).ToPoint3();
                        key.outtan = k.Element(3).ToPoint3();
                    }
                    keys->AppendKey(&key);
                }
            }
            // Sorted for the same reason as the toggles above.
            keys->SortKeys();
        }
        return ctrl;
    }

    // ---- objects ----

    Object* MeshObject(const JsonCursor& c) {
        TriObject* obj = CreateNewTriObject();
        keeper_.Keep(obj);
        Mesh& mesh = obj->GetMesh();
        JsonCursor verts = c.Member("vertices");
        JsonCursor faces = c.Member("faces");
        // These arrays may arrive packed (see JsonPacked.h); the cursor reads them as ordinary
        // arrays.
        int nv = int(verts.Size()), nf = int(faces.Size());
        mesh.setNumVerts(nv);
        mesh.setNumFaces(nf);
        for (int i = 0; i < nv; ++i) mesh.setVert(i, verts.Element(std::size_t(i)).ToPoint3());
        // A single number applies to every face, while an array must hold exactly one entry per
        // face. For example, "materialIds": 2 gives every face the id 2.
        auto perFace = [&](std::string_view key, auto&& apply) {
            auto v = c.Optional(key);
            if (!v) return;
            if (!v->IsArray()) {
                std::uint32_t all = v->UInt32();
                for (int f = 0; f < nf; ++f) apply(mesh.faces[f], all);
                return;
            }
            if (int(v->Size()) != nf) v->Fail("expected one value per face (" + std::to_string(nf) + ")");
            for (int f = 0; f < nf; ++f) apply(mesh.faces[f], v->Element(std::size_t(f)).UInt32());
        };
        for (int f = 0; f < nf; ++f) {
            JsonCursor face = faces.Element(std::size_t(f));
            face.ExpectArray(3);
            for (int k = 0; k < 3; ++k) mesh.faces[f].v[k] = Index(face.Element(std::size_t(k)), nv);
        }
        perFace("smoothingGroups", [](Face& f, std::uint32_t v) { f.setSmGroup(v); });
        perFace("materialIds", [&](Face& f, std::uint32_t v) { f.setMatID(int(v)); });
        // Only the low 16 bits come from the file and the high 16 bits of the face's flags are
        // kept. For example, 0x12345 stores 0x2345.
        perFace("faceFlags", [](Face& f, std::uint32_t v) { f.flags = (f.flags & 0xffff0000u) | (v & 0xffff); });
        if (auto maps = c.Optional("maps")) {
            for (std::size_t i = 0; i < maps->Size(); ++i) {
                JsonCursor m = maps->Element(i);
                JsonCursor ch = m.Member("channel");
                int mp = ch.Int();
                if (mp < -NUM_HIDDENMAPS || mp >= MAX_MESHMAPS) ch.Fail("map channels are -2 ... 99");
                JsonCursor tv = m.Member("vertices"), tf = m.Member("faces");
                mesh.setMapSupport(mp, TRUE);
                int ntv = int(tv.Size());
                // Map faces parallel the mesh faces, so their count must be nf, while the
                // channel's vertex count is free.
                if (int(tf.Size()) != nf) tf.Fail("a map channel has one face per mesh face (" + std::to_string(nf) + ")");
                mesh.setNumMapVerts(mp, ntv);
                mesh.setNumMapFaces(mp, nf);
                for (int v = 0; v < ntv; ++v) mesh.mapVerts(mp)[v] = tv.Element(std::size_t(v)).ToPoint3();
                for (int f = 0; f < nf; ++f) {
                    JsonCursor face = tf.Element(std::size_t(f));
                    face.ExpectArray(3);
                    // Map face indices are checked against the channel's own vertex count, not
                    // against nv.
                    for (int k = 0; k < 3; ++k) mesh.mapFaces(mp)[f].t[k] = Index(face.Element(std::size_t(k)), ntv);
                }
            }
        }
        if (auto normals = c.Optional("normals")) {
            for (std::size_t i = 0; i < normals->Size(); ++i) {
                JsonCursor e = normals->Element(i);
                e.ExpectArray(2);
                // Each entry is [vertex index, normal].
                mesh.setNormal(int(Index(e.Element(0), nv)), e.Element(1).ToPoint3());
            }
        }
        // Called after all geometry is set, so cached geometry data does not describe the empty
        // mesh first made.
        mesh.InvalidateGeomCache();
        return obj;
    }

    static DWORD Index(const JsonCursor& c, int count) {
        int i = c.Int();
        // With count 0 every index fails, and the message then reads "0 ... -1".
        if (i < 0 || i >= count) c.Fail("index " + std::to_string(i) + " is out of range (0 ... " + std::to_string(count - 1) + ")");
        return DWORD(i);
    }

    Object* Shape(const JsonCursor& c) {
        auto* s = new SplineShapeObject();
        keeper_.Keep(s);
        JsonCursor curves = c.Member("curves");
        for (std::size_t i = 0; i < curves.Size(); ++i) {
            JsonCursor curve = curves.Element(i);
            // A curve is open by default. "points" gives a polyline, and without it "knots" is
            // required.
            bool closed = curve.Bool("closed", false);
            if (auto pts = curve.Optional("points")) {
                std::vector<Point3> points;
                for (std::size_t k = 0; k < pts->Size(); ++k) points.push_back(pts->Element(k).ToPoint3());
                s->AddLineCurve(points, closed);
            } else {
                JsonCursor list = curve.Member("knots");
                std::vector<SplineShapeObject::Knot> knots;
                for (std::size_t k = 0; k < list.Size(); ++k) {
                    JsonCursor kc = list.Element(k);
                    Point3 p = kc.Member("p").ToPoint3();
                    auto in = kc.Optional("in");
                    auto out = kc.Optional("out");
                    // A missing handle defaults to the knot's own position. For example, {"p": [1,
                    // 0, 0]} gives in and out of [1, 0, 0].
                    knots.push_back({p, in ? in->ToPoint3() : p, out ? out->ToPoint3() : p});
                }
                s->AddBezierCurve(knots, closed);
            }
        }
        return s;
    }

    Object* Dummy(const JsonCursor& c) {
        Object* o = NewDummyObject();
        keeper_.Keep(o);
        if (auto box = c.Optional("box")) {
            box->ExpectArray(2);
            // The box is given as two point3 corners.
            static_cast<DummyObject*>(o)->SetBox(Box3(box->Element(0).ToPoint3(), box->Element(1).ToPoint3()));
        }
        return o;
    }

    Object* LightObject(const JsonCursor& c) {
        JsonCursor kind = c.Member("kind");
        Class_ID cid;
        // An unknown kind fails before any light is created.
        if (!LightClassOf(kind.String(), cid)) kind.Fail("unknown light kind \"" + kind.String() + "\"");
        GenLight* l = NewStandardLight(cid);
        keeper_.Keep(l);
        l->SetUseLight(c.Bool("on", true));
        l->SetUseAtten(c.Bool("useAttenuation", false));
        l->SetProjector(c.Bool("projector", false));
        if (Texmap* m = Optional<Texmap>(c, "projectorMap", TEXMAP_CLASS_ID)) l->SetProjMap(m);
        // Parameters go into the light's block 0, checked name by name in Params.
        if (auto p = c.Optional("params")) Params(l->GetParamBlock(0), *p);
        return l;
    }

    Object* Derived(const JsonCursor& c) {
        IDerivedObject* d = CreateDerivedObject();
        keeper_.Keep(d);
        JsonCursor base = c.Member("base");
        ReferenceTarget* b = Any(base);
        if (!IsObjectSuper(b->SuperClassID())) base.Fail("expected a scene object, found " + Describe(b->SuperClassID()));
        // The base must be a scene object of some kind; any super class IsObjectSuper accepts will
        // do.
        d->ReferenceObject(static_cast<Object*>(b));
        if (auto mods = c.Optional("modifiers")) {
            // Listed from the top of the stack down; each added below the ones before.
            for (std::size_t i = 0; i < mods->Size(); ++i)
                d->AddModifier(static_cast<Modifier*>(Expect(mods->Element(i), OSM_CLASS_ID)), nullptr, int(i));
        }
        return d;
    }

    // ---- modifiers ----

    Modifier* WithEnabled(Modifier* m, const JsonCursor& c) {
        keeper_.Keep(m);
        // Modifiers are enabled unless the document says "enabled": false.
        if (!c.Bool("enabled", true)) m->DisableMod();
        return m;
    }

    Modifier* Skin(const JsonCursor& c) {
        Modifier* m = WithEnabled(NewSkinModifier(), c);
        // The bones and weights below go through this interface.
        auto* import = static_cast<ISkinImportData*>(m->GetInterface(I_SKINIMPORTDATA));
        std::vector<INode*> bones;
        if (auto list = c.Optional("bones")) {
            for (std::size_t i = 0; i < list->Size(); ++i) {
                INode* bone = NodeRef(list->Element(i));
                // A false return is treated as a bone given twice.
                if (!import->AddBoneEx(bone, false)) list->Element(i).Fail("the bone is listed twice");
                bones.push_back(bone);
            }
        }
        if (auto list = c.Optional("weights")) {
            for (std::size_t i = 0; i < list->Size(); ++i) {
                JsonCursor entry = list->Element(i);
                INode* node = NodeRef(entry.Member("node"));
                JsonCursor verts = entry.Member("vertices");
                for (std::size_t v = 0; v < verts.Size(); ++v) {
                    JsonCursor assigned = verts.Element(v);
                    std::vector<INode*> vb;
                    std::vector<float> vw;
                    for (std::size_t a = 0; a < assigned.Size(); ++a) {
                        JsonCursor pair = assigned.Element(a);
                        pair.ExpectArray(2);
                        // Weights name bones by their position in "bones", which must come first.
                        // For example, [1, 0.5] gives the second listed bone a weight of 0.5.
                        vb.push_back(bones[Index(pair.Element(0), int(bones.size()))]);
                        vw.push_back(pair.Element(1).Float());
                    }
                    import->AddWeights(node, int(v), vb, vw);
                }
            }
        }
        return m;
    }

    // ---- materials and maps ----

    Mtl* Standard(const JsonCursor& c) {
        StdMat2* m = NewStandardMaterial();
        keeper_.Keep(m);
        m->SetName(Wide(c.String("name", "")));
        m->SetTwoSided(c.Bool("twoSided", false));
        // The shader's parameters go to the shader's block 0, and "maps" goes to the material's
        // own block 0.
        if (auto sh = c.Optional("shader")) Params(m->GetShader()->GetParamBlock(0), *sh);
        if (auto maps = c.Optional("maps")) Params(m->GetParamBlock(0), *maps);
        return m;
    }

    Mtl* Multi(const JsonCursor& c) {
        MultiMtl* m = NewMultiMaterial(0);
        keeper_.Keep(m);
        m->SetName(Wide(c.String("name", "")));
        if (auto subs = c.Optional("subs")) {
            // The sub-material count is the list's length.
            m->SetNumSubMtls(int(subs->Size()));
            for (std::size_t i = 0; i < subs->Size(); ++i) {
                JsonCursor s = subs->Element(i);
                // A null entry leaves that slot empty.
                if (!s.IsNull()) m->SetSubMtl(int(i), static_cast<Mtl*>(Expect(s, MATERIAL_CLASS_ID)));
            }
        }
        return m;
    }

    Mtl* Deck(const JsonCursor& c) {
        Mtl* m = NewDeckMaterial();
        keeper_.Keep(m);
        m->SetName(Wide(c.String("name", "")));
        if (auto p = c.Optional("params")) Params(m->GetParamBlock(0), *p);
        return m;
    }

    Texmap* Bitmap(const JsonCursor& c) {
        BitmapTex* b = NewBitmapTex();
        keeper_.Keep(b);
        b->SetName(Wide(c.String("name", "")));
        // The wide string is a temporary, so its c_str stays valid only for this call.
        b->SetMapName(Wide(c.String("file", "")).c_str());
        if (auto p = c.Optional("coordinates")) Params(b->GetUVGen()->GetParamBlock(0), *p);
        return b;
    }

    // The layer count is the length of the table "mapList".
    Texmap* Composite(const JsonCursor& c) {
        JsonCursor layers = c.Member("layers");
        layers.ExpectObject();
        JsonCursor maps = layers.Member("mapList");
        maps.ExpectArray();
        if (maps.Size() == 0) maps.Fail("a composite map needs at least one layer");
        // The map is created with the layer count first, so when Params compares "mapList" and the
        // block's other tables with their existing counts, that is the count they are checked
        // against.
        Texmap* m = NewCompositeMap(int(maps.Size()));
        keeper_.Keep(m);
        m->SetName(Wide(c.String("name", "")));
        Params(m->GetParamBlock(0), layers);
        return m;
    }

    // ---- parameter blocks ----

    void Params(IParamBlock2* pb, const JsonCursor& c) {
        c.ExpectObject();
        ParamBlockDesc2* desc = pb->GetDesc();
        // Members are handled in the object's own order, each with a linear search of the
        // descriptor by internal name.
        for (auto it = c.Value().begin(); it != c.Value().end(); ++it) {
            JsonCursor v = c.Member(it.key());
            const ParamDef* def = nullptr;
            // When two definitions share a name, the last one wins.
            for (const ParamDef& d : desc->paramdefs)
                if (ToUTF8(d.int_name) == it.key()) def = &d;
            if (!def) v.Fail("the parameter block \"" + ToUTF8(desc->int_name) + "\" has no parameter \"" + it.key() + "\"");
            // A table parameter needs exactly one element per existing entry, for example three
            // elements when pb->Count gives 3; the file cannot resize it.
            if (IsTab(def->type)) {
                int n = pb->Count(def->ID);
                v.ExpectArray(std::size_t(n));
                for (int i = 0; i < n; ++i) ParamValue(pb, *def, i, v.Element(std::size_t(i)));
            } else {
                ParamValue(pb, *def, 0, v);
            }
        }
    }

    void ParamValue(IParamBlock2* pb, const ParamDef& def, int tab, const JsonCursor& v) {
        int base = BaseType(def.type);
        if (v.IsObject() && v.Has("controller")) {
            if (!(def.flags & P_ANIMATABLE)) v.Fail("this parameter cannot be animated");
            // Colour and point3 parameters take a point3 controller, and every other type takes a
            // float controller.
            SClass_ID want = base == TYPE_RGBA || base == TYPE_POINT3 ? CTRL_POINT3_CLASS_ID : CTRL_FLOAT_CLASS_ID;
            auto* ctrl = static_cast<Control*>(Expect(v.Member("controller"), want));
            if (!pb->SetControllerByID(def.ID, tab, ctrl, false)) v.Fail("the parameter does not take a controller");
            return;
        }
        BOOL ok = TRUE;
        switch (base) {
        // Every plain value is set at time 0 in entry tab, which is 0 for a parameter that is not
        // a table.
        case TYPE_INT: ok = pb->SetValue(def.ID, 0, v.Int(), tab); break;
        case TYPE_BOOL: ok = pb->SetValue(def.ID, 0, v.Bool() ? 1 : 0, tab); break;
        case TYPE_RGBA:
        case TYPE_POINT3: ok = pb->SetValue(def.ID, 0, v.ToPoint3(), tab); break;
        case TYPE_STRING:
        case TYPE_FILENAME: ok = pb->SetValue(def.ID, 0, Wide(v.String()), tab); break;
        // Null clears the map slot; anything else must be a texture map.
        case TYPE_TEXMAP: ok = pb->SetValue(def.ID, 0, v.IsNull() ? nullptr : static_cast<Texmap*>(Expect(v, TEXMAP_CLASS_ID)), tab); break;
        case TYPE_MTL: ok = pb->SetValue(def.ID, 0, v.IsNull() ? nullptr : static_cast<Mtl*>(Expect(v, MATERIAL_CLASS_ID)), tab); break;
        case TYPE_INODE: ok = pb->SetValue(def.ID, 0, v.IsNull() ? nullptr : NodeRef(v), tab); break;
        case TYPE_BITMAP: {
            if (v.IsNull()) {
                ok = pb->SetValue(def.ID, 0, static_cast<const PBBitmap*>(nullptr), tab);
            } else {
                PBBitmap bm;
                bm.bi.SetName(Wide(v.String()));
                ok = pb->SetValue(def.ID, 0, &bm, tab);
            }
            break;
        }
        // Every base type without its own case is read as a float.
        default: ok = pb->SetValue(def.ID, 0, v.Float(), tab); break;
        }
        // A false return from the parameter block fails at the value's place.
        if (!ok) v.Fail("the parameter rejected this value");
    }

    // ---- plug-in objects ----

    ReferenceTarget* Plugin(const JsonCursor& c) {
        SClass_ID sid = c.Member("superClass").UInt32();
        JsonCursor cls = c.Member("class");
        cls.ExpectArray(2);
        Class_ID cid(cls.Element(0).UInt32(), cls.Element(1).UInt32());
        // Found by super class and class id in the host's class directory, which holds only the
        // classes of loaded plug-ins.
        ClassDesc* cd = host_.GetClassDirectory().FindClass(sid, cid);
        if (!cd)
            cls.Fail("unknown class id (" + HexId(cid.PartA()) + ", " + HexId(cid.PartB()) + ") of super class " + HexId(sid) +
                     "; is the plug-in that defines it loaded?");
        // Exporters, utilities and global utilities are no scene objects: their
        // descriptors create objects of other bases (or the plug-in's single one).
        if (sid == SCENE_EXPORT_CLASS_ID || sid == UTILITY_CLASS_ID || sid == GUP_CLASS_ID)
            c.Member("superClass").Fail("super class " + HexId(sid) + " is no scene object");
        JsonCursor chunks = c.Member("chunks");
        auto bytes = FromHex(chunks.String());
        if (!bytes) chunks.Fail("chunk data must be hexadecimal bytes");
        // The chunk data is checked before any object is created, so bad data fails without making
        // an instance.
        if (std::string problem = CheckChunks(*bytes); !problem.empty()) chunks.Fail("malformed chunk data: " + problem);
        auto* anim = static_cast<Animatable*>(cd->Create(TRUE));
        if (!anim) c.Fail("the class descriptor created no object");
        auto* t = static_cast<ReferenceTarget*>(anim);
        // An object that is not a reference target cannot go to the keeper, so it is deleted here
        // before failing.
        if (!t->IsRefTarget()) {
            anim->DeleteThis();
            c.Fail("the class descriptor created an object that is not a reference target");
        }
        keeper_.Keep(t);
        // The name is applied only to materials and texture maps; for any other super class it is
        // ignored.
        if (auto name = c.Optional("name"); name && (sid == MATERIAL_CLASS_ID || sid == TEXMAP_CLASS_ID))
            static_cast<MtlBase*>(t)->SetName(Wide(name->String()));
        MemLoad load(*bytes);
        // The object reads its state from the decoded bytes through an in-memory load stream.
        if (t->Load(&load) != IO_OK) chunks.Fail("the plug-in object could not read its chunk data (truncated or malformed)");
        if (auto refs = c.Optional("refs")) {
            for (std::size_t i = 0; i < refs->Size(); ++i) {
                JsonCursor r = refs->Element(i);
                // Null entries are skipped but still use up their index, so entry i always goes to
                // reference i.
                if (r.IsNull()) continue;
                ReferenceTarget* target = Any(r);
                if (t->ReplaceReference(int(i), target) != REF_SUCCEED)
                    r.Fail("the object has no reference " + std::to_string(i));
            }
        }
        return t;
    }

    MemInterface& host_;
    Keeper& keeper_;
    // The cursor of each "$id" object, keyed by id, filled by CollectIds before anything is built.
    std::map<std::string, JsonCursor> definitions_;
    std::map<std::string, INode*> nodes_;
    // Objects already built from a definition, so each id is built only once.
    std::map<std::string, ReferenceTarget*> built_;
    // Ids whose Build is in progress; meeting one again means a reference cycle.
    std::set<std::string> building_;
    // The current depth of Any calls, held in check by kMaxObjectNesting.
    int depth_ = 0;
};

} // namespace

void ReadScene(const Json& doc, MemInterface& host) {
    host.ResetScene();
    BOOL animating = host.GetAnimateButtonState();
    // Turned off so that values set at time 0 are not recorded as animation keys.
    host.SetAnimateButtonState(FALSE);
    Keeper keeper;
    try {
        Reader(host, keeper).Scene(JsonCursor(doc, ""));
    } catch (...) {
        host.SetAnimateButtonState(animating);
        host.ResetScene();
        keeper.Release();
        throw;
    }
    host.SetAnimateButtonState(animating);
    // Released only after the scene holds its own references, so what the scene uses stays alive;
    // the keeper's destructor then finds an empty list.
    keeper.Release();
}

} // namespace zyhost
