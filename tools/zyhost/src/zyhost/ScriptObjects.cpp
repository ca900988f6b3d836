#include "zyhost/ScriptObjects.h"

#include <string>

#include "maxsdk/Max.h"
#include "zyhost/ScriptFields.h"

namespace zyhost {

namespace {

constexpr const char* kObjectMeta = "zyhost.object";
constexpr const char* kHostKey = "zyhost.host";

// A reference to the scene object that the host clears when the object is
// deleted. Like any reference it keeps a controller or material alive while
// the script holds it (nodes belong to the scene tree), and releasing it
// deletes an object that the scene let go in the meantime (a controller
// replaced by setController, a material of a reset scene), which nothing else
// would ever delete.
class ObjectWatch : public ReferenceMaker {
public:
    explicit ObjectWatch(ReferenceTarget* target) { ReplaceReference(0, target, FALSE); }
    ~ObjectWatch() override { ReplaceReference(0, nullptr, TRUE); }
    ReferenceTarget* Target() const { return target_; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) target_ = rtarg;
    }

private:
    ReferenceTarget* target_ = nullptr;
};

// The userdata of a scene object in Lua; the watch is deleted with it.
struct ScriptObject {
    ObjectWatch* watch;
    ScriptKind kind;
};

// The userdata at index i, or null when it is no scene object of ours.
ScriptObject* ToScriptObject(lua_State* L, int i) {
    void* p = lua_touserdata(L, i);
    if (!p || !lua_getmetatable(L, i)) return nullptr;
    luaL_getmetatable(L, kObjectMeta);
    bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    auto* o = static_cast<ScriptObject*>(p);
    return ours && o->watch ? o : nullptr;
}

int ObjectCollect(lua_State* L) {
    auto* o = static_cast<ScriptObject*>(lua_touserdata(L, 1));
    delete o->watch;
    o->watch = nullptr;
    return 0;
}

std::string NameOf(ReferenceTarget* t, ScriptKind kind) {
    switch (kind) {
    case ScriptKind::Node: return ToUTF8(static_cast<INode*>(t)->GetName());
    case ScriptKind::Material: return ToUTF8(static_cast<Mtl*>(t)->GetName());
    default: {
        MSTR name;
        t->GetClassName(name);
        return ToUTF8(name);
    }
    }
}

int ObjectToString(lua_State* L) {
    ScriptObject* so = ToScriptObject(L, 1);
    if (!so->watch->Target()) {
        lua_pushfstring(L, "<deleted %s>", ScriptKindName(so->kind));
        return 1;
    }
    static const char* const kPrefix[] = {"$", "material:", "controller:"};
    std::string text = kPrefix[int(so->kind)] + NameOf(so->watch->Target(), so->kind);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int ObjectEquals(lua_State* L) {
    ScriptObject* a = ToScriptObject(L, 1);
    ScriptObject* b = ToScriptObject(L, 2);
    lua_pushboolean(L, a && b && (a == b || (a->watch->Target() && a->watch->Target() == b->watch->Target())));
    return 1;
}

int ObjectIndex(lua_State* L) {
    ReferenceTarget* target = nullptr;
    ScriptKind kind{};
    ToSceneObject(L, 1, target, kind);
    return GetScriptField(L, target, kind, luaL_checkstring(L, 2));
}

int ObjectNewIndex(lua_State* L) {
    ReferenceTarget* target = nullptr;
    ScriptKind kind{};
    ToSceneObject(L, 1, target, kind);
    return SetScriptField(L, target, kind, luaL_checkstring(L, 2), 3);
}

} // namespace

const char* ScriptKindName(ScriptKind kind) {
    switch (kind) {
    case ScriptKind::Node: return "node";
    case ScriptKind::Material: return "material";
    default: return "controller";
    }
}

void InstallScriptObjects(lua_State* L, Interface& host) {
    lua_pushlightuserdata(L, &host);
    lua_setfield(L, LUA_REGISTRYINDEX, kHostKey);
    luaL_newmetatable(L, kObjectMeta);
    const luaL_Reg meta[] = {{"__index", ObjectIndex},       {"__newindex", ObjectNewIndex},
                             {"__tostring", ObjectToString}, {"__eq", ObjectEquals},
                             {"__gc", ObjectCollect},        {nullptr, nullptr}};
    luaL_register(L, nullptr, meta);
    lua_pop(L, 1);
}

Interface& ScriptHostOf(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHostKey);
    auto* host = static_cast<Interface*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *host;
}

void PushSceneObject(lua_State* L, ReferenceTarget* target, ScriptKind kind) {
    if (!target) {
        lua_pushnil(L);
        return;
    }
    auto* ud = static_cast<ScriptObject*>(lua_newuserdata(L, sizeof(ScriptObject)));
    ud->watch = nullptr;
    luaL_getmetatable(L, kObjectMeta);
    lua_setmetatable(L, -2);
    // Set after the metatable, so __gc never meets a half-made object.
    ud->watch = new ObjectWatch(target);
    ud->kind = kind;
}

bool ToSceneObject(lua_State* L, int i, ReferenceTarget*& target, ScriptKind& kind) {
    ScriptObject* o = ToScriptObject(L, i);
    if (!o) return false;
    if (!o->watch->Target()) luaL_error(L, "the %s was deleted", ScriptKindName(o->kind));
    target = o->watch->Target();
    kind = o->kind;
    return true;
}

ReferenceTarget* CheckSceneObject(lua_State* L, int i, ScriptKind kind, const char* what) {
    ReferenceTarget* target = nullptr;
    ScriptKind found{};
    if (!ToSceneObject(L, i, target, found) || found != kind) luaL_typerror(L, i, what);
    return target;
}

} // namespace zyhost
