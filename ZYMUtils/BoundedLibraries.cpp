#include "BoundedLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ScriptLimits.h"

namespace lu {

namespace {

// Lua 5.2 stops the matcher at the same depth.
constexpr int kMaxPatternDepth = 200;

double lengthOf(lua_State* L, int index)
{
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
        lua_tolstring(L, index, &length);
    return double(length);
}

// Calls the library function in upvalue 1 with the arguments as they are.
int callOriginal(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// ---- string ----

// string.rep(s, n), as the library's but charged, and free for an empty string.
int repeatString(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const double count = std::trunc(luaL_checknumber(L, 2));
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    if (length != 0 && count > 0) {
        if (!ScriptLimits::fits(L, double(length) * count)) {
            lua_pushliteral(L, "not enough memory");
            return lua_error(L);
        }
        // The buffer copies byte by byte and merges its pieces as it grows.
        ScriptLimits::charge(L, double(length) * count / 4);
        for (double i = 0; i < count; ++i)
            luaL_addlstring(&buffer, text, length);
    }
    luaL_pushresult(&buffer);
    return 1;
}

// Upper bound of the matcher's recursion depth: every quantifier and every
// capture opening (escaped characters excluded).
int patternDepth(const char* pattern, size_t length)
{
    int depth = 0;
    for (size_t i = 0; i < length; ++i) {
        switch (pattern[i]) {
        case '%':
            ++i;
            break;
        case '*':
        case '+':
        case '-':
        case '?':
        case '(':
            ++depth;
            break;
        default:
            break;
        }
    }
    return depth;
}

// End of the character class that starts at p[i] (a '%' escape, a set or
// one character); the length when the pattern ends inside it.
size_t classEnd(const char* p, size_t length, size_t i)
{
    if (p[i] == '%')
        return std::min(length, i + 2);
    if (p[i] != '[')
        return i + 1;
    size_t j = i + 1;
    if (j < length && p[j] == '^')
        ++j;
    do { // the first ']' of a set is a member
        if (j >= length)
            return length;
        if (p[j] == '%')
            ++j;
        ++j;
    } while (j < length && p[j] != ']');
    return std::min(length, j + 1);
}

// The work bound described in BoundedLibraries.h for matching `pattern` from
// `init` (0-based) in a subject of `subject` bytes.
double matchWork(double subject, const char* p, size_t length, double init, bool plain)
{
    const double n = std::max(0.0, subject - init);
    if (plain)
        return (n + 1) * std::max<double>(double(length), 1.0) / ScriptLimits::kBytesPerUnit + 1;
    const bool anchored = length > 0 && p[0] == '^';
    const double starts = anchored ? 1 : n + 1;
    double repeats = 0, optional = 0, items = 1, scans = 0;
    for (size_t i = anchored ? 1 : 0; i < length;) {
        ++items;
        const char c = p[i];
        if (c == '(' || c == ')' || (c == '$' && i + 1 == length)) {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < length) {
            const char next = p[i + 1];
            if (next == 'b') { // %bxy: one scan, no branching
                ++scans;
                i += 4;
                continue;
            }
            if (next == 'f') { // %f[set]: a test, no branching
                i = i + 2 < length ? classEnd(p, length, i + 2) : length;
                continue;
            }
            if (next >= '0' && next <= '9') { // back reference: a comparison
                ++scans;
                i += 2;
                continue;
            }
        }
        i = classEnd(p, length, i);
        if (i < length) {
            if (p[i] == '*' || p[i] == '+' || p[i] == '-') {
                ++repeats;
                ++i;
            } else if (p[i] == '?') {
                ++optional;
                ++i;
            }
        }
    }
    // The repeated items share the subject: the ways to split at most n
    // characters among r of them are C(n + r, r); each '?' doubles the paths.
    double splits = 1;
    for (double k = 1; k <= repeats && std::isfinite(splits); ++k)
        splits = splits * (n + k) / k;
    return starts * splits * std::pow(2.0, optional) * (items + scans * (n + 1));
}

bool hasSpecials(const char* p, size_t length)
{
    // As the library decides: up to the first zero byte.
    return std::strpbrk(std::string(p, strnlen(p, length)).c_str(), "^$*+?.([%-") != nullptr;
}

// Start of a search, 0-based, as the library computes it from argument `index`.
double initialPosition(lua_State* L, int index, double subject)
{
    double init = std::trunc(luaL_optnumber(L, index, 1));
    if (init < 0)
        init = subject + init + 1;
    return std::clamp(init - 1, 0.0, subject);
}

enum class Search { Find, Match, Gsub, Gmatch };

// Closure around a matching function (upvalue 1; the kind in upvalue 2):
// refuses patterns deeper than the C stack allows, then charges the bound.
int boundedMatch(lua_State* L)
{
    const auto kind = static_cast<Search>(lua_tointeger(L, lua_upvalueindex(2)));
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
        size_t length = 0;
        const char* pattern = lua_tolstring(L, 2, &length);
        if (patternDepth(pattern, length) > kMaxPatternDepth)
            return luaL_error(L, "pattern too complex");
        const double subject = lengthOf(L, 1);
        const bool hasInit = kind == Search::Find || kind == Search::Match;
        const double init = hasInit ? initialPosition(L, 3, subject) : 0;
        const bool plain = kind == Search::Find && (lua_toboolean(L, 4) || !hasSpecials(pattern, length));
        const double work = matchWork(subject, pattern, length, init, plain);
        if (kind != Search::Gmatch) {
            ScriptLimits::charge(L, work);
            return callOriginal(L);
        }
        // gmatch: each call of the iterator searches again; it is charged then.
        const int results = callOriginal(L);
        if (results == 1 && lua_isfunction(L, -1)) {
            lua_pushnumber(L, work);
            lua_pushcclosure(L, [](lua_State* L) {
                ScriptLimits::charge(L, lua_tonumber(L, lua_upvalueindex(2)));
                lua_settop(L, 0);
                return callOriginal(L);
            }, 2);
        }
        return lua_gettop(L);
    }
    return callOriginal(L);
}

void wrap(lua_State* L, int library, const char* name, lua_CFunction wrapper, std::initializer_list<int> extra = {})
{
    lua_getfield(L, library, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    for (int value : extra)
        lua_pushinteger(L, value);
    lua_pushcclosure(L, wrapper, 1 + int(extra.size()));
    lua_setfield(L, library, name);
}

// ---- table ----

double lengthOfTable(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TTABLE ? double(lua_objlen(L, index)) : 0.0;
}

// table.insert(t, [pos,] value): the elements from pos on move up.
int boundedInsert(lua_State* L)
{
    if (lua_gettop(L) == 3)
        ScriptLimits::charge(L, std::max(0.0, lengthOfTable(L, 1) - std::trunc(lua_tonumber(L, 2)) + 1));
    return callOriginal(L);
}

// table.remove(t [, pos]): the elements after pos move down.
int boundedRemove(lua_State* L)
{
    if (lua_gettop(L) >= 2)
        ScriptLimits::charge(L, std::max(0.0, lengthOfTable(L, 1) - std::trunc(lua_tonumber(L, 2))));
    return callOriginal(L);
}

// table.concat(t [, sep [, i [, j]]]): two units per element (a look-up and
// a copy into the buffer).
int boundedConcat(lua_State* L)
{
    const double first = lua_isnoneornil(L, 3) ? 1 : std::trunc(lua_tonumber(L, 3));
    const double last = lua_isnoneornil(L, 4) ? lengthOfTable(L, 1) : std::trunc(lua_tonumber(L, 4));
    ScriptLimits::charge(L, 2 * std::max(0.0, last - first + 1));
    return callOriginal(L);
}

int boundedForeachi(lua_State* L)
{
    ScriptLimits::charge(L, lengthOfTable(L, 1));
    return callOriginal(L);
}

// The comparison a sort makes: the text's comparator (upvalue 1) or `<`;
// four units, the cost of the call that makes it.
int chargedComparison(lua_State* L)
{
    ScriptLimits::charge(L, 4);
    if (lua_isnil(L, lua_upvalueindex(1))) {
        lua_pushboolean(L, lua_lessthan(L, 1, 2));
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// table.sort(t [, comp]): every comparison is charged, so that even the
// quadratic worst case of the quicksort stays within the budget.
int boundedSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    ScriptLimits::charge(L, lengthOfTable(L, 1));
    lua_settop(L, 2);
    lua_pushcclosure(L, &chargedComparison, 1);
    return callOriginal(L);
}

// ---- traversal ----

// The head of a table as Lua 5.1.5 lays it out: the public interface cannot
// tell how many slots a traversal has to step over, and a table keeps its size
// when its entries are set to nil, so a nearly empty table can make every
// `next` scan a million slots. Only the two sizes are read.
struct LuaTableHead {
    void* gcNext;
    unsigned char type, marked, flags, log2Nodes;
    void* metatable;
    void* array;
    void* nodes;
    void* lastFree;
    void* gcList;
    int arraySize;
};
static_assert(LUA_VERSION_NUM == 501 && std::string_view(LUA_RELEASE) == "Lua 5.1.5",
              "LuaTableHead mirrors the table head of Lua 5.1.5");

struct TableSlots {
    double array = 0; // the array part: keys 1..array
    double nodes = 1; // the hash part
};

TableSlots slotsOf(lua_State* L, int index)
{
    const auto* head = static_cast<const LuaTableHead*>(lua_topointer(L, index));
    return {double(std::max(head->arraySize, 0)), std::ldexp(1.0, std::min<int>(head->log2Nodes, 31))};
}

// Where a traversal stands after `key` (at `index`): -1 before the first slot
// (nil), k - 1 for a key k of the array part, NaN for a key of the hash part.
double arrayPosition(lua_State* L, int index, const TableSlots& slots)
{
    if (lua_isnil(L, index))
        return -1;
    if (lua_type(L, index) == LUA_TNUMBER) {
        const double k = lua_tonumber(L, index);
        if (k == std::floor(k) && k >= 1 && k <= slots.array)
            return k - 1;
    }
    return std::nan("");
}

// next(t [, key]), charged for the slots it steps over (upvalue 1: the
// library's next; upvalue 2: a weak table holding, per table, the last key of
// the hash part this function returned). Steps within the array part are
// charged exactly. The first step into the hash part, or a step from a hash
// key other than the last one returned, is charged the whole hash part; a
// traversal that goes on from where it stopped is then charged one unit per
// step, so `pairs` over any table costs its size once, while repeated
// `next(t)` on a big, nearly empty table runs out of budget. The charge comes
// after the step, which a table's own size bounds.
int boundedNext(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    const TableSlots slots = slotsOf(L, 1);
    const double from = arrayPosition(L, 2, slots);
    bool goesOn = false;
    if (std::isnan(from)) {
        lua_pushvalue(L, 1);
        lua_rawget(L, lua_upvalueindex(2));
        goesOn = lua_rawequal(L, -1, 2);
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 2); // t, key, next key, value
    const double to = arrayPosition(L, 3, slots);
    if (!std::isnan(to) && !lua_isnil(L, 3)) {
        ScriptLimits::charge(L, to - from);
    } else {
        if (!std::isnan(from))
            ScriptLimits::charge(L, slots.array - 1 - from + slots.nodes);
        else
            ScriptLimits::charge(L, goesOn ? 1 : slots.nodes);
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_rawset(L, lua_upvalueindex(2));
    }
    if (lua_isnil(L, 3))
        return 1;
    return 2;
}

// pairs(t): the charged next (upvalue 1), t, nil.
int boundedPairs(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// Charges a walk over every slot of the table at `index`.
void chargeFullTraversal(lua_State* L, int index)
{
    const TableSlots slots = slotsOf(L, index);
    ScriptLimits::charge(L, slots.array + slots.nodes);
}

// table.maxn(t): the largest positive numeric key, charged per slot.
int chargedMaxn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    chargeFullTraversal(L, 1);
    lua_Number largest = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        ScriptLimits::charge(L, 1);
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER)
            largest = std::max(largest, lua_tonumber(L, -1));
    }
    lua_pushnumber(L, largest);
    return 1;
}

// table.foreach(t, f): calls f(key, value) per entry until it returns non-nil.
int chargedForeach(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    chargeFullTraversal(L, 1);
    lua_settop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        ScriptLimits::charge(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    return 0;
}

} // namespace

void boundLibraries(lua_State* L)
{
    lua_getglobal(L, "string");
    if (lua_istable(L, -1)) {
        const int library = lua_gettop(L);
        lua_pushcfunction(L, &repeatString);
        lua_setfield(L, library, "rep");
        wrap(L, library, "find", &boundedMatch, {int(Search::Find)});
        wrap(L, library, "match", &boundedMatch, {int(Search::Match)});
        wrap(L, library, "gsub", &boundedMatch, {int(Search::Gsub)});
        wrap(L, library, "gmatch", &boundedMatch, {int(Search::Gmatch)});
    }
    lua_pop(L, 1);

    lua_getglobal(L, LUA_TABLIBNAME);
    if (lua_istable(L, -1)) {
        const int library = lua_gettop(L);
        wrap(L, library, "insert", &boundedInsert);
        wrap(L, library, "remove", &boundedRemove);
        wrap(L, library, "concat", &boundedConcat);
        wrap(L, library, "foreachi", &boundedForeachi);
        wrap(L, library, "sort", &boundedSort);
        lua_pushcfunction(L, &chargedMaxn);
        lua_setfield(L, library, "maxn");
        lua_pushcfunction(L, &chargedForeach);
        lua_setfield(L, library, "foreach");
    }
    lua_pop(L, 1);

    lua_getglobal(L, "next");
    if (lua_isfunction(L, -1)) {
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "kv");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushcclosure(L, &boundedNext, 2);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "next");
        lua_pushcclosure(L, &boundedPairs, 1);
        lua_setglobal(L, "pairs");
    } else {
        lua_pop(L, 1);
    }
}

} // namespace lu
