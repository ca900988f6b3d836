/*
 * Sets up the Lua state that scripts run in and lets them call the host. The constructor installs
 * the scene-object metatable and the host pointer, adds one global closure per registered host
 * primitive, and adds the scene lookup and controller functions. A primitive call turns each Lua
 * argument into a ScriptValue, then into a host Value, calls the primitive, and turns its result
 * back into a ScriptValue before pushing it. Scripts run through RunFile or RunString, which
 * return the Lua error message, or an empty string on success.
 */
#include "zyhost/ScriptHost.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "maxsdk/Max.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/FileText.h"
#include "zyhost/ScriptAnimation.h"
#include "zyhost/ScriptObjects.h"

namespace zyhost {

namespace {

// A scene object together with its kind, so ToHost can cast it to the matching host wrapper.
struct ObjectRef {
    ReferenceTarget* target;
    ScriptKind kind;
};

struct Nil {};
// A script value on the C++ side, free of both Lua and the host's value heap.
using ScriptValue = std::variant<Nil, bool, double, std::string, ObjectRef>;

// ---- conversions ----

ScriptValue FromLua(lua_State* L, int i, const char* function) {
    // Strings keep their length, so embedded zero bytes survive.
    switch (lua_type(L, i)) {
    case LUA_TNIL: return Nil{};
    case LUA_TBOOLEAN: return lua_toboolean(L, i) != 0;
    case LUA_TNUMBER: return double(lua_tonumber(L, i));
    case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string(s, n);
    }
    default:
        // Tables, functions and foreign userdata raise an error naming the function and the
        // argument position. A deleted scene object raises inside ToSceneObject. luaL_error does
        // not return, so the Nil below only satisfies the compiler.
        if (ObjectRef o{}; ToSceneObject(L, i, o.target, o.kind)) return o;
        luaL_error(L, "%s: argument %d: a %s cannot be passed to the host", function, i, luaL_typename(L, i));
        return Nil{};
    }
}

// Booleans become Integer 1 or 0, and nil becomes undefined. For numbers: 3.0 becomes Integer 3,
// 2.5 becomes Float 2.5, and 3e10 becomes a Float because it is above the int maximum.
Value* ToHost(const ScriptValue& v) {
    if (std::holds_alternative<bool>(v)) return Integer::intern(std::get<bool>(v) ? 1 : 0);
    if (const double* d = std::get_if<double>(&v)) {
        if (std::floor(*d) == *d && *d >= double(std::numeric_limits<int>::min()) && *d <= double(std::numeric_limits<int>::max()))
            return Integer::intern(int(*d));
        return Float::intern(float(*d));
    }
    if (const std::string* s = std::get_if<std::string>(&v)) return new String(FromUTF8(*s));
    if (const ObjectRef* o = std::get_if<ObjectRef>(&v)) {
        switch (o->kind) {
        case ScriptKind::Node: return MAXNode::intern(static_cast<INode*>(o->target));
        case ScriptKind::Material: return MAXMaterial::intern(static_cast<Mtl*>(o->target));
        case ScriptKind::Controller: return MAXControl::intern(static_cast<Control*>(o->target));
        }
    }
    return &undefined;
}

// Integer and Float both come back as Lua numbers, so a boolean passed through a primitive returns
// as 1 or 0. Ok becomes true, and a wrapper holding a null object becomes nil. Any other value
// becomes the text its describe() gives.
ScriptValue FromHost(Value* v) {
    if (!v || v->is_undefined()) return Nil{};
    if (auto* i = dynamic_cast<Integer*>(v)) return double(i->value);
    if (auto* f = dynamic_cast<Float*>(v)) return double(f->value);
    if (auto* s = dynamic_cast<String*>(v)) return ToUTF8(s->text);
    if (auto* n = dynamic_cast<MAXNode*>(v)) return n->node ? ScriptValue(ObjectRef{n->node, ScriptKind::Node}) : Nil{};
    if (auto* m = dynamic_cast<MAXMaterial*>(v)) return m->mtl ? ScriptValue(ObjectRef{m->mtl, ScriptKind::Material}) : Nil{};
    if (auto* c = dynamic_cast<MAXControl*>(v))
        return c->controller ? ScriptValue(ObjectRef{c->controller, ScriptKind::Controller}) : Nil{};
    if (dynamic_cast<Ok*>(v)) return true;
    return ToUTF8(v->describe());
}

void Push(lua_State* L, const ScriptValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) lua_pushboolean(L, *b);
    else if (const double* d = std::get_if<double>(&v)) lua_pushnumber(L, *d);
    else if (const std::string* s = std::get_if<std::string>(&v)) lua_pushlstring(L, s->data(), s->size());
    else if (const ObjectRef* o = std::get_if<ObjectRef>(&v)) PushSceneObject(L, o->target, o->kind);
    else lua_pushnil(L);
}

// ---- primitives ----

// Calls the primitive named by the closure's upvalue. Host exceptions are caught
// here and raised as Lua errors only after every C++ frame that threw is gone.
int CallPrimitiveFromLua(lua_State* L) {
    // Upvalue 1 is the primitive's name, set when the constructor made the closure.
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    std::vector<ScriptValue> args;
    // Every Lua argument is converted before the try block, so a conversion error is raised before
    // any host value exists.
    for (int i = 1, n = lua_gettop(L); i <= n; ++i) args.push_back(FromLua(L, i, name));
    ScriptValue result;
    std::string error;
    try {
        std::vector<Value*> values;
        for (const ScriptValue& a : args) values.push_back(ToHost(a));
        result = FromHost(CallPrimitive(FromUTF8(name), std::move(values)));
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = std::string(name) + ": the primitive failed";
    }
    // Runs after every call, whether it succeeded or failed. The result was already copied into a
    // ScriptValue, so nothing Push needs lives on the host heap.
    CollectScriptGarbage();
    // The Lua error is raised only here, after the catch blocks have ended, so its jump crosses no
    // C++ frame that is still unwinding.
    if (!error.empty()) return luaL_error(L, "%s", error.c_str());
    Push(L, result);
    return 1;
}

// ---- host functions ----

Mtl* FindMaterial(Mtl* m, const MSTR& name) {
    // Depth first: the material itself is checked before its sub-materials, and the first match
    // wins. Empty sub-slots end at the null check.
    if (!m) return nullptr;
    if (m->GetName() == name) return m;
    for (int i = 0; i < m->NumSubMtls(); ++i)
        if (Mtl* found = FindMaterial(m->GetSubMtl(i), name)) return found;
    return nullptr;
}

// A node's own material tree is searched before those of its children. The search starts from the
// scene root.
Mtl* FindNodeMaterial(INode* node, const MSTR& name) {
    if (Mtl* found = FindMaterial(node->GetMtl(), name)) return found;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (Mtl* found = FindNodeMaterial(node->GetChildNode(i), name)) return found;
    return nullptr;
}

int GetNodeByName(lua_State* L) {
    MSTR name = FromUTF8(luaL_checkstring(L, 1));
    PushSceneObject(L, ScriptHostOf(L).GetINodeByName(name.c_str()), ScriptKind::Node);
    return 1;
}

// The scene material library first, then the materials of the nodes.
int GetMaterialByName(lua_State* L) {
    MSTR name = FromUTF8(luaL_checkstring(L, 1));
    Interface& host = ScriptHostOf(L);
    Mtl* found = nullptr;
    MtlBaseLib& lib = host.GetSceneMtls();
    for (int i = 0; i < lib.Count() && !found; ++i)
        if (MtlBase* m = lib[i]; m && m->SuperClassID() == MATERIAL_CLASS_ID) found = FindMaterial(static_cast<Mtl*>(m), name);
    if (!found) found = FindNodeMaterial(host.GetRootNode(), name);
    PushSceneObject(L, found, ScriptKind::Material);
    return 1;
}

// Every node of the scene, parents before their children, in scene order.
int GetNodes(lua_State* L) {
    lua_newtable(L);
    int count = 0;
    // Uses a stack with children pushed in reverse. For a root with children A and B, where A has
    // child C, the pops go root, A, C, B. The root itself is not listed.
    std::vector<INode*> pending{ScriptHostOf(L).GetRootNode()};
    while (!pending.empty()) {
        INode* node = pending.back();
        pending.pop_back();
        if (!node->IsRootNode()) {
            PushSceneObject(L, node, ScriptKind::Node);
            lua_rawseti(L, -2, ++count);
        }
        // Counting down and pushing means the first child is popped next, which keeps scene order.
        for (int i = node->NumberOfChildren(); i-- > 0;) pending.push_back(node->GetChildNode(i));
    }
    return 1;
}

// The scene material library (materials only, not maps).
int GetMaterials(lua_State* L) {
    lua_newtable(L);
    int count = 0;
    MtlBaseLib& lib = ScriptHostOf(L).GetSceneMtls();
    for (int i = 0; i < lib.Count(); ++i)
        if (MtlBase* m = lib[i]; m && m->SuperClassID() == MATERIAL_CLASS_ID) {
            PushSceneObject(L, static_cast<Mtl*>(m), ScriptKind::Material);
            lua_rawseti(L, -2, ++count);
        }
    return 1;
}

// The position of each name is the part index used by getController and setController.
// luaL_checkoption with no default requires the argument and rejects any other string.
const char* const kParts[] = {"transform", "position", "rotation", "scale", "visibility", nullptr};

int GetController(lua_State* L) {
    auto* node = static_cast<INode*>(CheckSceneObject(L, 1, ScriptKind::Node, "node"));
    int part = luaL_checkoption(L, 2, nullptr, kParts);
    Control* tm = node->GetTMController();
    // A node without a transform controller gives nil for position, rotation and scale.
    Control* c = part == 0   ? tm
                 : part == 1 ? (tm ? tm->GetPositionController() : nullptr)
                 : part == 2 ? (tm ? tm->GetRotationController() : nullptr)
                 : part == 3 ? (tm ? tm->GetScaleController() : nullptr)
                             : node->GetVisController();
    PushSceneObject(L, c, ScriptKind::Controller);
    return 1;
}

int SetController(lua_State* L) {
    auto* node = static_cast<INode*>(CheckSceneObject(L, 1, ScriptKind::Node, "node"));
    int part = luaL_checkoption(L, 2, nullptr, kParts);
    auto* c = static_cast<Control*>(CheckSceneObject(L, 3, ScriptKind::Controller, "controller"));
    Control* tm = node->GetTMController();
    BOOL ok = FALSE;
    // Returns false when the node has no transform controller or the host refuses the controller.
    switch (part) {
    case 0: ok = node->SetTMController(c); break;
    case 1: ok = tm && tm->SetPositionController(c); break;
    case 2: ok = tm && tm->SetRotationController(c); break;
    case 3: ok = tm && tm->SetScaleController(c); break;
    default:
        // Visibility accepts only float controllers; any other controller leaves the node
        // unchanged and gives false.
        if (c->SuperClassID() == CTRL_FLOAT_CLASS_ID) {
            node->SetVisController(c);
            ok = TRUE;
        }
    }
    lua_pushboolean(L, ok);
    return 1;
}

} // namespace

// The primitive globals are set first, so the named functions below replace any primitive with the
// same name.
ScriptHost::ScriptHost(Interface& host) : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    InstallScriptObjects(L_, host);

    PrimitiveRegistry& registry = GetPrimitiveRegistry();
    for (int i = 0; i < registry.Count(); ++i) {
        std::string name = ToUTF8(registry.Get(i)->Name());
        lua_pushstring(L_, name.c_str());
        // The closure carries the primitive's name as upvalue 1, which CallPrimitiveFromLua reads
        // back.
        lua_pushcclosure(L_, CallPrimitiveFromLua, 1);
        lua_setglobal(L_, name.c_str());
    }
    lua_register(L_, "getNodeByName", GetNodeByName);
    lua_register(L_, "getMaterialByName", GetMaterialByName);
    lua_register(L_, "getController", GetController);
    lua_register(L_, "setController", SetController);
    lua_register(L_, "getNodes", GetNodes);
    lua_register(L_, "getMaterials", GetMaterials);
    RegisterAnimationFunctions(L_);
}

ScriptHost::~ScriptHost() {
    // Closing the state runs __gc on every remaining scene-object userdata before the host's value
    // heap is collected.
    lua_close(L_);
    CollectScriptGarbage();
}

std::string ScriptHost::RunFile(const std::string& path) {
    std::string code;
    try {
        code = ReadFileText(path);
    } catch (const FileError& e) {
        return e.what();
    }
    // A first line starting with '#' (such as "#!/usr/bin/env zyhost") is skipped
    // as the Lua interpreter skips it; its line break stays, so line numbers hold.
    if (!code.empty() && code[0] == '#') code.erase(0, code.find('\n') == std::string::npos ? code.size() : code.find('\n'));
    // A chunk name starting with '@' makes Lua show the path as a file name in error messages.
    return RunString(code, "@" + path);
}

std::string ScriptHost::RunString(const std::string& code, const std::string& chunkName) {
    // A failure to load or to run leaves one error value on the stack; popping it keeps the stack
    // balanced for the next run. An error value that is neither a string nor a number is reported
    // as "unknown script error".
    if (luaL_loadbuffer(L_, code.data(), code.size(), chunkName.c_str()) != 0 || lua_pcall(L_, 0, 0, 0) != 0) {
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "unknown script error";
        lua_pop(L_, 1);
        return message;
    }
    return {};
}

} // namespace zyhost
