/*
 * Exposes the host's animation controls to Lua as global functions: the time slider, animation
 * mode, controller values and keys, sub-animatables reached by name path or index, and
 * argument-keyed controller tracks. Each function checks its Lua arguments, calls the host's
 * controller or animatable interfaces, and converts results into Lua numbers or tables. Values are
 * read and written by the controller's superclass, so one getValue/setValue pair covers float,
 * point, rotation, scale and (read-only) matrix controllers. Omitted times fall back to the slider
 * time held by the script host. RegisterAnimationFunctions must be called on the state before
 * scripts can reach any of this.
 */
#include "zyhost/ScriptAnimation.h"

#include <lua.hpp>

#include <cmath>
#include <sstream>
#include <vector>

#include "maxsdk/Max.h"
#include "shared/IArgLinkCtrl.h"
#include "zyhost/ScriptObjects.h"

namespace zyhost {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.f;

Control* CheckController(lua_State* L, int i) {
    return static_cast<Control*>(CheckSceneObject(L, i, ScriptKind::Controller, "controller"));
}

// A node, material or controller.
Animatable* CheckAnimatable(lua_State* L, int i) {
    ReferenceTarget* target = nullptr;
    ScriptKind kind;
    // Raises a Lua error unless the argument is one of the scene objects the bridge knows; the
    // kind reported alongside is not needed here.
    if (!ToSceneObject(L, i, target, kind)) luaL_typerror(L, i, "node, material or controller");
    return target;
}

TimeValue OptTime(lua_State* L, int i) {
    // A missing or nil argument means the current slider time; otherwise the integer is taken as
    // ticks.
    return lua_isnoneornil(L, i) ? ScriptHostOf(L).GetTime() : TimeValue(luaL_checkinteger(L, i));
}

// ---- values ----

void PushNumbers(lua_State* L, std::initializer_list<float> values) {
    // Leaves a new 1-based array on top of the stack, e.g. {x, y, z} for a point.
    lua_createtable(L, int(values.size()), 0);
    int i = 1;
    for (float v : values) {
        lua_pushnumber(L, v);
        lua_rawseti(L, -2, i++);
    }
}

float Number(lua_State* L, int table, int i, const char* what) {
    lua_rawgeti(L, table, i);
    // lua_isnumber also accepts numeric strings such as "3", which lua_tonumber then converts.
    if (!lua_isnumber(L, -1)) luaL_error(L, "%s: element %d must be a number", what, i);
    float v = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

Point3 ToPoint3(lua_State* L, int i, const char* what) {
    luaL_checktype(L, i, LUA_TTABLE);
    return Point3(Number(L, i, 1, what), Number(L, i, 2, what), Number(L, i, 3, what));
}

Quat ToQuat(lua_State* L, int i) {
    luaL_checktype(L, i, LUA_TTABLE);
    lua_getfield(L, i, "axis");
    // The presence of an axis field selects the angle-axis form; any table without one is read as
    // four quaternion components.
    const bool angleAxis = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!angleAxis) {
        Quat q(Number(L, i, 1, "rotation"), Number(L, i, 2, "rotation"), Number(L, i, 3, "rotation"),
               Number(L, i, 4, "rotation"));
        // Normalised so that scaled input still gives a valid rotation, e.g. {0, 0, 0, 2} becomes
        // {0, 0, 0, 1}.
        return q.Normalize();
    }
    lua_getfield(L, i, "axis");
    Point3 axis = ToPoint3(L, lua_gettop(L), "axis");
    lua_pop(L, 1);
    lua_getfield(L, i, "angle");
    if (!lua_isnumber(L, -1)) luaL_error(L, "rotation: angle (degrees) must be a number");
    // Angles are given in degrees; 90 becomes about 1.5708 radians.
    float angle = float(lua_tonumber(L, -1)) * kDegrees;
    lua_pop(L, 1);
    if (Length(axis) == 0.f) luaL_error(L, "rotation: the axis must not be zero");
    // The axis is normalised, so {0, 0, 5} and {0, 0, 1} give the same rotation.
    return Quat(AngAxis(Normalize(axis), angle));
}

int GetValue(lua_State* L) {
    Control* c = CheckController(L, 1);
    TimeValue t = OptTime(L, 2);
    // The validity interval is filled in by the controller but not returned to scripts.
    Interval valid = FOREVER;
    // The superclass decides which value type GetValue writes, so the buffer passed must match it.
    switch (c->SuperClassID()) {
    case CTRL_FLOAT_CLASS_ID: {
        float v = 0;
        c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
        lua_pushnumber(L, v);
        return 1;
    }
    case CTRL_POINT3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID: {
        Point3 p;
        c->GetValue(t, &p, valid, CTRL_ABSOLUTE);
        PushNumbers(L, {p.x, p.y, p.z});
        return 1;
    }
    case CTRL_ROTATION_CLASS_ID: {
        Quat q;
        c->GetValue(t, &q, valid, CTRL_ABSOLUTE);
        // Components come out in the same x, y, z, w order that ToQuat reads, so a read value can
        // be written straight back.
        PushNumbers(L, {q.x, q.y, q.z, q.w});
        return 1;
    }
    case CTRL_SCALE_CLASS_ID: {
        ScaleValue s;
        c->GetValue(t, &s, valid, CTRL_ABSOLUTE);
        PushNumbers(L, {s.s.x, s.s.y, s.s.z});
        return 1;
    }
    case CTRL_MATRIX3_CLASS_ID: {
        Matrix3 m;
        c->GetValue(t, &m, valid, CTRL_RELATIVE); // onto the identity: the local matrix
        lua_createtable(L, 4, 0);
        for (int r = 0; r < 4; ++r) {
            PushNumbers(L, {m[r].x, m[r].y, m[r].z});
            lua_rawseti(L, -2, r + 1);
        }
        return 1;
    }
    default: return luaL_error(L, "getValue: a controller of this kind has no value scripts can read");
    }
}

int SetValue(lua_State* L) {
    Control* c = CheckController(L, 1);
    // The time is argument 3 because the value occupies argument 2.
    TimeValue t = OptTime(L, 3);
    switch (c->SuperClassID()) {
    case CTRL_FLOAT_CLASS_ID: {
        float v = float(luaL_checknumber(L, 2));
        c->SetValue(t, &v, 1, CTRL_ABSOLUTE);
        break;
    }
    case CTRL_POINT3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID: {
        Point3 p = ToPoint3(L, 2, "point");
        c->SetValue(t, &p, 1, CTRL_ABSOLUTE);
        break;
    }
    case CTRL_ROTATION_CLASS_ID: {
        // A rotation is read after the controller check, so a non-rotation controller never sees
        // the angle-axis parsing errors.
        Quat q = ToQuat(L, 2);
        c->SetValue(t, &q, 1, CTRL_ABSOLUTE);
        break;
    }
    case CTRL_SCALE_CLASS_ID: {
        ScaleValue s(ToPoint3(L, 2, "scale"));
        c->SetValue(t, &s, 1, CTRL_ABSOLUTE);
        break;
    }
    default: return luaL_error(L, "setValue: a controller of this kind takes no value from scripts");
    }
    return 0;
}

// ---- time and animation mode ----

int GetTime(lua_State* L) {
    lua_pushinteger(L, ScriptHostOf(L).GetTime());
    return 1;
}

int SetTime(lua_State* L) {
    ScriptHostOf(L).SetTime(TimeValue(luaL_checkinteger(L, 1)), TRUE);
    return 0;
}

int GetAnimate(lua_State* L) {
    lua_pushboolean(L, ScriptHostOf(L).GetAnimateButtonState());
    return 1;
}

int SetAnimate(lua_State* L) {
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    ScriptHostOf(L).SetAnimateButtonState(lua_toboolean(L, 1) ? TRUE : FALSE);
    return 0;
}

// ---- keys ----

int GetKeyTimes(lua_State* L) {
    Control* c = CheckController(L, 1);
    std::vector<TimeValue> times;
    // Collects every key time across the whole timeline, in ticks.
    c->GetKeyTimes(times, FOREVER, 0);
    lua_createtable(L, int(times.size()), 0);
    for (std::size_t i = 0; i < times.size(); ++i) {
        lua_pushinteger(L, times[i]);
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

int AddKey(lua_State* L) {
    Control* c = CheckController(L, 1);
    // The key is added at the given tick; the value it gets is left to the controller.
    c->AddNewKey(TimeValue(luaL_checkinteger(L, 2)), 0);
    return 0;
}

int DeleteKey(lua_State* L) {
    Control* c = CheckController(L, 1);
    c->DeleteKeyAtTime(TimeValue(luaL_checkinteger(L, 2)));
    return 0;
}

// ---- sub-animatables ----

int SubIndex(Animatable* a, const std::string& name) {
    MSTR wide = FromUTF8(name);
    // The first sub-animatable whose name matches exactly wins, so duplicate names always resolve
    // to the lowest index.
    for (int i = 0; i < a->NumSubs(); ++i)
        if (a->SubAnimName(i) == wide) return i;
    return -1;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    // An empty path yields no parts; a trailing slash adds nothing ("A/B/" splits like "A/B"), but
    // doubled or leading slashes yield empty names.
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    return parts;
}

// The owner of the last path element and that element's index; luaL_error when a
// step is missing.
std::pair<Animatable*, int> Resolve(lua_State* L, Animatable* root, int pathIndex, const char* fn) {
    if (lua_type(L, pathIndex) == LUA_TNUMBER) {
        // A numeric path is a 1-based index on the root alone; 1 maps to sub-animatable 0.
        int i = int(lua_tointeger(L, pathIndex)) - 1;
        if (i < 0 || i >= root->NumSubs()) luaL_error(L, "%s: no sub-animatable %d", fn, i + 1);
        return {root, i};
    }
    std::string path = luaL_checkstring(L, pathIndex);
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) luaL_error(L, "%s: empty path", fn);
    Animatable* owner = root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // A step's SubAnim can be null; the next step then fails with the same missing-name error
        // instead of dereferencing it.
        int i = owner ? SubIndex(owner, parts[k]) : -1;
        if (i < 0) luaL_error(L, "%s: no sub-animatable \"%s\" in \"%s\"", fn, parts[k].c_str(), path.c_str());
        if (k + 1 == parts.size()) return {owner, i};
        owner = owner->SubAnim(i);
    }
    return {nullptr, -1};
}

Control* AsController(Animatable* a) {
    // Yields null for sub-animatables that are not controllers, such as parameter blocks.
    return a ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr;
}

int SubAnimNames(lua_State* L) {
    Animatable* a = CheckAnimatable(L, 1);
    lua_createtable(L, a->NumSubs(), 0);
    for (int i = 0; i < a->NumSubs(); ++i) {
        // Names come out in index order, so position i in this table is the index Resolve accepts
        // as a number.
        lua_pushstring(L, ToUTF8(a->SubAnimName(i)).c_str());
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int GetSubController(lua_State* L) {
    Animatable* root = CheckAnimatable(L, 1);
    auto [owner, index] = Resolve(L, root, 2, "getSubController");
    // A path that exists but holds no controller gives nil, while a path that does not exist
    // raises an error.
    Control* c = AsController(owner->SubAnim(index));
    if (c) PushSceneObject(L, c, ScriptKind::Controller);
    else lua_pushnil(L);
    return 1;
}

int AssignController(lua_State* L) {
    Animatable* root = CheckAnimatable(L, 1);
    // Both objects are checked before the path is resolved, so a bad controller argument is
    // reported first.
    Control* c = CheckController(L, 3);
    auto [owner, index] = Resolve(L, root, 2, "assignController");
    // As the host does when a controller is assigned: the new one takes over the
    // value of the one it replaces.
    Control* old = AsController(owner->SubAnim(index));
    // Skipped when the same controller is reassigned, since copying onto itself would be
    // pointless.
    if (old && old != c) c->Copy(old);
    lua_pushboolean(L, owner->AssignController(c, index) != FALSE);
    return 1;
}

// ---- argument-keyed controllers, through their shared interface ----

int GetTracks(lua_State* L) {
    IArgLinkCtrl* c = GetArgLinkCtrl(CheckController(L, 1));
    if (!c) {
        lua_pushnil(L);
        return 1;
    }
    // One array slot per track plus one hash slot for the static field.
    lua_createtable(L, c->NumTracks(), 1);
    for (int i = 0; i < c->NumTracks(); ++i) {
        lua_createtable(L, 0, 4);
        lua_pushinteger(L, c->GetTrackArgument(i));
        lua_setfield(L, -2, "argument");
        lua_pushstring(L, ToUTF8(c->GetTrackName(i)).c_str());
        lua_setfield(L, -2, "name");
        // GetActiveTrack is 0-based, matching i, so exactly the active track is marked true.
        lua_pushboolean(L, c->GetActiveTrack() == i);
        lua_setfield(L, -2, "active");
        PushSceneObject(L, c->GetTrackController(i), ScriptKind::Controller);
        lua_setfield(L, -2, "controller");
        lua_rawseti(L, -2, i + 1);
    }
    // The static controller is the reference stored just past the last track.
    PushSceneObject(L, static_cast<Control*>(c->GetReference(c->NumTracks())), ScriptKind::Controller);
    lua_setfield(L, -2, "static");
    return 1;
}

int SetTrack(lua_State* L) {
    IArgLinkCtrl* c = GetArgLinkCtrl(CheckController(L, 1));
    if (!c) return luaL_error(L, "setTrack: not an argument-keyed controller");
    const int index = int(luaL_checkinteger(L, 2)) - 1;
    luaL_checktype(L, 3, LUA_TTABLE);
    // Tracks are 1-based in Lua; the index is checked after the table argument, so a bad table is
    // reported first.
    if (index < 0 || index >= c->NumTracks()) return luaL_error(L, "setTrack: no track %d", index + 1);
    lua_getfield(L, 3, "name");
    // Each field is optional: a nil name or argument leaves that part of the track unchanged.
    if (!lua_isnil(L, -1)) c->SetTrackName(index, FromUTF8(luaL_checkstring(L, -1)));
    lua_pop(L, 1);
    lua_getfield(L, 3, "argument");
    if (!lua_isnil(L, -1)) c->SetTrackArgument(index, int(luaL_checkinteger(L, -1)));
    lua_pop(L, 1);
    return 0;
}

} // namespace

void RegisterAnimationFunctions(lua_State* L) {
    const luaL_Reg functions[] = {
        {"getTime", GetTime},         {"setTime", SetTime},
        {"getAnimate", GetAnimate},   {"setAnimate", SetAnimate},
        {"getValue", GetValue},       {"setValue", SetValue},
        {"getKeyTimes", GetKeyTimes}, {"addKey", AddKey},
        {"deleteKey", DeleteKey},     {"subAnimNames", SubAnimNames},
        {"getSubController", GetSubController}, {"assignController", AssignController},
        {"getTracks", GetTracks},     {"setTrack", SetTrack},
    };
    // Each function becomes a global in the state.
    for (const luaL_Reg& f : functions) lua_register(L, f.name, f.func);
}

} // namespace zyhost
