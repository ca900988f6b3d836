/*
 * Maps named fields of scene objects (nodes, materials and controllers) onto host calls so that
 * the script bridge can read and write them like table fields. Each kind has a static table of
 * Field entries pairing a name with a getter that pushes exactly one Lua value and an optional
 * setter that reads the value at a given stack index. GetScriptField and SetScriptField find the
 * entry by a linear name search, report unknown names together with the list of valid ones, and
 * refuse writes to entries without a setter. Times for transforms are always the current slider
 * time from the script host.
 */
#include "zyhost/ScriptFields.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "maxsdk/Max.h"
#include "zyhost/SceneReader.h"

namespace zyhost {

namespace {

using Getter = void (*)(lua_State* L, ReferenceTarget* target);
using Setter = void (*)(lua_State* L, ReferenceTarget* target, int value);

// A null getter is not allowed: GetScriptField calls it unconditionally.
struct Field {
    const char* name;
    Getter get;
    Setter set; // null: read-only
};

// Unchecked casts; they are correct only because the field tables are chosen by the target's kind.
INode* AsNode(ReferenceTarget* t) { return static_cast<INode*>(t); }
Mtl* AsMtl(ReferenceTarget* t) { return static_cast<Mtl*>(t); }

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

MSTR CheckText(lua_State* L, int i) {
    // Only real strings pass; luaL_checkstring would also accept numbers. The length is kept, so
    // embedded zero bytes survive into the conversion.
    luaL_checktype(L, i, LUA_TSTRING);
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return FromUTF8(std::string(s, n));
}

void PushPoint(lua_State* L, const Point3& p) {
    lua_createtable(L, 3, 0);
    for (int i = 0; i < 3; ++i) {
        lua_pushnumber(L, p[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

// A table of three numbers at index i; `what` names the value in errors.
Point3 CheckPoint(lua_State* L, int i, const char* what) {
    // The length must be exactly 3, so {1, 2, 3, 4} is rejected as well as {1, 2}.
    if (!lua_istable(L, i) || lua_objlen(L, i) != 3) luaL_error(L, "%s: expected a table of 3 numbers", what);
    Point3 p;
    for (int k = 0; k < 3; ++k) {
        lua_rawgeti(L, i, k + 1);
        if (!lua_isnumber(L, -1)) luaL_error(L, "%s: expected a table of 3 numbers", what);
        p[k] = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return p;
}

TimeValue Now(lua_State* L) { return ScriptHostOf(L).GetTime(); }

void ClassName(lua_State* L, ReferenceTarget* t) {
    MSTR name;
    t->GetClassName(name);
    PushString(L, ToUTF8(name));
}

// ---- nodes ----

void NodeName(lua_State* L, ReferenceTarget* t) { PushString(L, ToUTF8(AsNode(t)->GetName())); }
void SetNodeName(lua_State* L, ReferenceTarget* t, int v) { AsNode(t)->SetName(CheckText(L, v).c_str()); }

// Levels of the node's subtree, the node included.
int SubtreeHeight(INode* node) {
    int height = 0;
    // Depth-first walk with an explicit stack; a node whose child has a child gives 3, and a leaf
    // gives 1.
    std::vector<std::pair<INode*, int>> pending{{node, 1}};
    while (!pending.empty()) {
        auto [n, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        for (int i = 0; i < n->NumberOfChildren(); ++i) pending.emplace_back(n->GetChildNode(i), level + 1);
    }
    return height;
}

void NodeParent(lua_State* L, ReferenceTarget* t) {
    INode* p = AsNode(t)->GetParentNode();
    PushSceneObject(L, p && !p->IsRootNode() ? p : nullptr, ScriptKind::Node);
}
void SetNodeParent(lua_State* L, ReferenceTarget* t, int v) {
    INode* node = AsNode(t);
    // Nil moves the node under the scene root, which is what unparenting means here.
    INode* parent = lua_isnil(L, v) ? ScriptHostOf(L).GetRootNode()
                                    : static_cast<INode*>(CheckSceneObject(L, v, ScriptKind::Node, "node"));
    int depth = 0; // of the new parent, the scene root's children being at 1
    // Walking up from the new parent meets the node only if the parent is the node itself or one
    // of its descendants, which would form a cycle.
    for (INode* p = parent; p && !p->IsRootNode(); p = p->GetParentNode(), ++depth)
        if (p == node) luaL_error(L, "parent: %s cannot become a child of itself or of its own child", ToUTF8(node->GetName()).c_str());
    // For example, a parent at depth 2 and a subtree 3 levels high would place the deepest node at
    // level 5.
    if (depth + SubtreeHeight(node) > kMaxNodeDepth)
        luaL_error(L, "parent: the scene would be nested deeper than %d levels", kMaxNodeDepth);
    // This runs only after both the cycle and the depth checks pass, so a rejected parent leaves
    // the hierarchy untouched.
    parent->AttachChild(node, 1);
}

void NodeChildren(lua_State* L, ReferenceTarget* t) {
    INode* node = AsNode(t);
    int n = node->NumberOfChildren();
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        PushSceneObject(L, node->GetChildNode(i), ScriptKind::Node);
        lua_rawseti(L, -2, i + 1);
    }
}

void NodeMaterial(lua_State* L, ReferenceTarget* t) { PushSceneObject(L, AsNode(t)->GetMtl(), ScriptKind::Material); }
void SetNodeMaterial(lua_State* L, ReferenceTarget* t, int v) {
    // Nil removes the material from the node.
    Mtl* m = lua_isnil(L, v) ? nullptr : static_cast<Mtl*>(CheckSceneObject(L, v, ScriptKind::Material, "material"));
    AsNode(t)->SetMtl(m);
}

void NodeUserProps(lua_State* L, ReferenceTarget* t) {
    MSTR text;
    AsNode(t)->GetUserPropBuffer(text);
    PushString(L, ToUTF8(text));
}
void SetNodeUserProps(lua_State* L, ReferenceTarget* t, int v) { AsNode(t)->SetUserPropBuffer(CheckText(L, v)); }

void NodeHidden(lua_State* L, ReferenceTarget* t) { lua_pushboolean(L, AsNode(t)->IsNodeHidden() != 0); }
void SetNodeHidden(lua_State* L, ReferenceTarget* t, int v) {
    luaL_checktype(L, v, LUA_TBOOLEAN);
    AsNode(t)->Hide(lua_toboolean(L, v) ? TRUE : FALSE);
}

void NodeWireColor(lua_State* L, ReferenceTarget* t) {
    DWORD c = AsNode(t)->GetWireColor();
    PushPoint(L, Point3(float(GetRValue(c)), float(GetGValue(c)), float(GetBValue(c))));
}
void SetNodeWireColor(lua_State* L, ReferenceTarget* t, int v) {
    Point3 c = CheckPoint(L, v, "wireColor");
    for (int i = 0; i < 3; ++i)
        if (!(c[i] >= 0 && c[i] <= 255) || c[i] != float(int(c[i])))
            luaL_error(L, "wireColor: expected whole numbers 0 ... 255, found %f", double(c[i]));
    AsNode(t)->SetWireColor(RGB(int(c[0]), int(c[1]), int(c[2])));
}

void NodeTransform(lua_State* L, ReferenceTarget* t) {
    // The matrix is taken at the slider time and pushed as four rows, the last being the
    // translation.
    Matrix3 m = AsNode(t)->GetNodeTM(Now(L));
    lua_createtable(L, 4, 0);
    for (int r = 0; r < 4; ++r) {
        PushPoint(L, m.GetRow(r));
        lua_rawseti(L, -2, r + 1);
    }
}
void SetNodeTransform(lua_State* L, ReferenceTarget* t, int v) {
    if (!lua_istable(L, v) || lua_objlen(L, v) != 4) luaL_error(L, "transform: expected four rows of 3 numbers");
    Matrix3 m;
    for (int r = 0; r < 4; ++r) {
        lua_rawgeti(L, v, r + 1);
        // The row is passed by absolute index so that CheckPoint reads the table just pushed.
        m.SetRow(r, CheckPoint(L, lua_gettop(L), "transform row"));
        lua_pop(L, 1);
    }
    AsNode(t)->SetNodeTM(Now(L), m);
}

void NodePosition(lua_State* L, ReferenceTarget* t) { PushPoint(L, AsNode(t)->GetNodeTM(Now(L)).GetTrans()); }
void SetNodePosition(lua_State* L, ReferenceTarget* t, int v) {
    Point3 p = CheckPoint(L, v, "position");
    // Reads the full transform and replaces only the translation, so rotation and scale are kept.
    Matrix3 m = AsNode(t)->GetNodeTM(Now(L));
    m.SetTrans(p);
    AsNode(t)->SetNodeTM(Now(L), m);
}

void NodeTarget(lua_State* L, ReferenceTarget* t) { PushSceneObject(L, AsNode(t)->GetTarget(), ScriptKind::Node); }

const Field kNodeFields[] = {
    {"name", NodeName, SetNodeName},
    {"class", ClassName, nullptr},
    {"parent", NodeParent, SetNodeParent},
    {"children", NodeChildren, nullptr},
    {"material", NodeMaterial, SetNodeMaterial},
    {"userProps", NodeUserProps, SetNodeUserProps},
    {"hidden", NodeHidden, SetNodeHidden},
    {"wireColor", NodeWireColor, SetNodeWireColor},
    {"transform", NodeTransform, SetNodeTransform},
    {"position", NodePosition, SetNodePosition},
    {"target", NodeTarget, nullptr},
};

// ---- materials ----

void MaterialName(lua_State* L, ReferenceTarget* t) { PushString(L, ToUTF8(AsMtl(t)->GetName())); }
void SetMaterialName(lua_State* L, ReferenceTarget* t, int v) { AsMtl(t)->SetName(CheckText(L, v)); }

void SubMaterials(lua_State* L, ReferenceTarget* t) {
    Mtl* m = AsMtl(t);
    int n = m->NumSubMtls();
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        if (Mtl* sub = m->GetSubMtl(i)) PushSceneObject(L, sub, ScriptKind::Material);
        else lua_pushboolean(L, 0);
        lua_rawseti(L, -2, i + 1);
    }
}

const Field kMaterialFields[] = {
    {"name", MaterialName, SetMaterialName},
    {"class", ClassName, nullptr},
    {"subMaterials", SubMaterials, nullptr},
};

const Field kControllerFields[] = {
    {"class", ClassName, nullptr},
};

template <std::size_t N>
std::pair<const Field*, const Field*> Range(const Field (&fields)[N]) {
    // The size comes from the array type, so adding an entry to a field table needs no separate
    // count.
    return {fields, fields + N};
}

std::pair<const Field*, const Field*> FieldsOf(ScriptKind kind) {
    switch (kind) {
    case ScriptKind::Node: return Range(kNodeFields);
    case ScriptKind::Material: return Range(kMaterialFields);
    // Any kind other than node or material gets the controller table, which offers only the class
    // name.
    default: return Range(kControllerFields);
    }
}

const Field* Find(ScriptKind kind, const char* name) {
    auto [begin, end] = FieldsOf(kind);
    for (const Field* f = begin; f != end; ++f)
        if (std::strcmp(f->name, name) == 0) return f;
    return nullptr;
}

int NoSuchField(lua_State* L, ScriptKind kind, const char* name) {
    auto [begin, end] = FieldsOf(kind);
    std::string known;
    // Lists every name in table order, e.g. "name, class, subMaterials" for a material.
    for (const Field* f = begin; f != end; ++f) known += std::string(known.empty() ? "" : ", ") + f->name;
    return luaL_error(L, "a %s has no field \"%s\" (fields: %s)", ScriptKindName(kind), name, known.c_str());
}

} // namespace

int GetScriptField(lua_State* L, ReferenceTarget* target, ScriptKind kind, const char* field) {
    const Field* f = Find(kind, field);
    if (!f) return NoSuchField(L, kind, field);
    f->get(L, target);
    // One result, because every getter pushes exactly one value.
    return 1;
}

int SetScriptField(lua_State* L, ReferenceTarget* target, ScriptKind kind, const char* field, int value) {
    const Field* f = Find(kind, field);
    if (!f) return NoSuchField(L, kind, field);
    if (!f->set) return luaL_error(L, "the field \"%s\" of a %s cannot be set", field, ScriptKindName(kind));
    f->set(L, target, value);
    return 0;
}

} // namespace zyhost
