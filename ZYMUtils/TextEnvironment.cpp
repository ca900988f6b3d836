#include "TextEnvironment.h"

#include <algorithm>
#include <array>

namespace lu {

namespace {

// Files, processes, the runtime log, the debug interface, every way to load
// code (which would run with the full globals) or to reach the globals table,
// and the collector switch (stopping it would starve every later evaluation).
// Error handlers of xpcall and finalizers of newproxy objects run with Lua's
// hooks off, out of reach of the instruction budget.
constexpr std::array<std::string_view, 17> kHidden = {
    "_G", "collectgarbage", "debug", "dofile", "getfenv", "io", "load", "loadfile", "loadstring",
    "log", "module", "newproxy", "os", "package", "require", "setfenv", "xpcall",
};

const char kMetatableKey[] = "lu.TextEnvironment";

// What a log line costs beyond its text (time, level and source), so that
// many short lines are bounded as well.
constexpr size_t kPrintLineCost = 64;

// print(...) of one evaluation: the state's print (upvalue 1) while the bytes
// written so far (upvalue 2) stay within kMaxPrintBytes.
int boundedPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    double written = lua_tonumber(L, lua_upvalueindex(2));
    if (written > double(kMaxPrintBytes))
        return 0; // the notice was given
    luaL_Buffer line;
    lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
    const int tostring = lua_gettop(L);
    size_t length = 0;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t piece = 0;
        if (!lua_tolstring(L, -1, &piece))
            return luaL_error(L, "'tostring' must return a string to 'print'");
        length += piece + 1; // a tab, or the line's end
        if (written + double(length) > double(kMaxPrintBytes)) {
            lua_pop(L, 1);
            break;
        }
        if (i > 1)
            luaL_addchar(&line, '\t');
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    written += double(length + kPrintLineCost);
    if (written > double(kMaxPrintBytes)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "(the rest of this text's output is dropped: at most %d bytes)", int(kMaxPrintBytes));
        written = double(kMaxPrintBytes) + 1;
    }
    lua_pushnumber(L, written);
    lua_replace(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

// A shallow copy of the table at the top, with the same metatable, replacing it.
void replaceWithCopy(lua_State* L)
{
    const int original = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, original)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, original + 1);
    }
    if (lua_getmetatable(L, original))
        lua_setmetatable(L, original + 1);
    lua_replace(L, original);
}

// __index(environment, key): what the text sees of the globals; library
// tables and print are made for this evaluation and kept in its environment.
int lookUpGlobal(lua_State* L)
{
    size_t length = 0;
    if (lua_type(L, 2) == LUA_TSTRING) {
        const char* key = lua_tolstring(L, 2, &length);
        if (isHiddenFromText(std::string_view(key, length))) {
            lua_pushnil(L);
            return 1;
        }
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        replaceWithCopy(L);
    } else if (lua_isfunction(L, -1) && lua_type(L, 2) == LUA_TSTRING && std::string_view(lua_tostring(L, 2)) == "print") {
        lua_pushnumber(L, 0);
        lua_pushcclosure(L, &boundedPrint, 2);
    } else {
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

void seal(lua_State* L, int metatable)
{
    lua_getfield(L, metatable, "__metatable");
    const bool open = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (open) {
        lua_pushboolean(L, 0);
        lua_setfield(L, metatable, "__metatable");
    }
}

} // namespace

bool isHiddenFromText(std::string_view name)
{
    return std::find(kHidden.begin(), kHidden.end(), name) != kHidden.end();
}

void pushTextEnvironment(lua_State* L)
{
    lua_newtable(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kMetatableKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, &lookUpGlobal);
        lua_setfield(L, -2, "__index");
        // Keeps getmetatable() from handing the table out.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kMetatableKey);
    }
    lua_setmetatable(L, -2);
}

void sealSharedMetatables(lua_State* L)
{
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        seal(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        if (lua_istable(L, -1) && lua_getmetatable(L, -1)) {
            seal(L, lua_gettop(L));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

} // namespace lu
