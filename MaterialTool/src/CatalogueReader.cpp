#include "CatalogueReader.h"

#include <cmath>
#include <cstring>

#include "BoundedLibraries.h"
#include "ScriptLimits.h"
#include "zy/ExtException.h"
#include "zy/ScriptState.h"

namespace {

// Layers beyond this are no sub-map index a host material could have; the bound
// also keeps 2 x layer inside an int for every reader of the description.
constexpr double kMaxLayer = double(1 << 30);

// The error message of a failed Lua call (also when the error value is no string).
std::string luaMessage(lua_State* L) {
    if (const char* s = lua_tostring(L, -1)) return s;
    return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

// A uniform line for the exporter's table-constructor evaluation: the value gets a
// separator unless it ends in one already.
std::string uniformLine(const std::string& name, const std::string& value) {
    std::string line = name + "=" + value;
    std::size_t last = value.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || (value[last] != ';' && value[last] != ','))
        line += ';';
    return line + "\r\n";
}

// Reads the `materials` table of a state whose catalogue script has run. Runs
// inside a protected call: Lua errors (out of memory) unwind through it, and its
// own failures are kept in `failure` and raised as a Lua error by the caller.
class TableReader {
public:
    TableReader(std::vector<MaterialDesc>& out, std::string path, std::size_t textBytes)
        : out_(out), path_(std::move(path)), textLeft_(textBytes) {}

    std::string failure;

    void readAll(lua_State* L) {
        lua_pushstring(L, "materials");
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (!lua_istable(L, -1)) ZY_THROW("Parsing error in file:" + path_);
        int materials = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, materials)) {
            std::string key;
            if (text(L, -2, key)) {
                if (!lua_istable(L, -1)) ZY_THROW("Can't parse material: " + key);
                out_.push_back(material(L, lua_gettop(L), key));
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

private:
    MaterialDesc material(lua_State* L, int t, const std::string& key) {
        MaterialDesc d;
        d.materialName = catalogueName(key);
        field(L, t, "shader_name");
        text(L, -1, d.shader);
        lua_pop(L, 1);
        if (field(L, t, "uniforms") == LUA_TTABLE) d.uniforms = uniformLines(L, lua_gettop(L));
        lua_pop(L, 1);
        if (field(L, t, "textures") == LUA_TTABLE) textures(L, lua_gettop(L), d.textures);
        lua_pop(L, 1);
        if (field(L, t, "misc") == LUA_TTABLE) misc(L, lua_gettop(L), d);
        lua_pop(L, 1);
        if (field(L, t, "allowed_nodes") == LUA_TTABLE) {
            std::string name;
            for (int i = 1; element(L, lua_gettop(L), i, name); ++i) d.allowedNodes.insert(name);
        }
        lua_pop(L, 1);
        if (field(L, t, "allowed_objects") == LUA_TTABLE) {
            std::string kind;
            for (int i = 1; element(L, lua_gettop(L), i, kind); ++i) {
                if (kind == "Mesh") d.allowedObjects.insert(kObjectMesh);
                else if (kind == "Spline") d.allowedObjects.insert(kObjectSpline);
                else if (kind == "Line") d.allowedObjects.insert(kObjectLine);
            }
        }
        lua_pop(L, 1);
        if (field(L, t, "default_user_defines") == LUA_TTABLE) d.userDefines = userDefines(L, lua_gettop(L));
        lua_pop(L, 1);
        return d;
    }

    std::string uniformLines(lua_State* L, int t) { return joinEntries(L, t, uniformLine); }

    std::string userDefines(lua_State* L, int t) {
        return joinEntries(L, t, [](const std::string& name, const std::string& value) {
            return name + " = \"" + value + "\";";
        });
    }

    // The text of every entry of t whose key and value read as text, in
    // traversal order.
    template <class Format>
    std::string joinEntries(lua_State* L, int t, Format format) {
        std::string joined, name, value;
        lua_pushnil(L);
        while (lua_next(L, t)) {
            if (text(L, -2, name) && text(L, -1, value)) joined += format(name, value);
            lua_pop(L, 1);
        }
        return joined;
    }

    void textures(lua_State* L, int t, std::vector<MaterialTextureSlot>& slots) {
        lua_pushnil(L);
        while (lua_next(L, t)) {
            MaterialTextureSlot slot;
            if (text(L, -2, slot.slotName) && lua_istable(L, -1)) {
                int entry = lua_gettop(L);
                field(L, entry, "tex");
                bool hasTex = text(L, -1, slot.mapSlotName);
                lua_pop(L, 1);
                bool hasLayer = false;
                if (field(L, entry, "channel") == LUA_TNUMBER) {
                    double layer = std::trunc(double(lua_tonumber(L, -1)));
                    hasLayer = std::isfinite(layer) && layer >= 0 && layer < kMaxLayer;
                    if (hasLayer) slot.layer = std::int32_t(layer);
                }
                lua_pop(L, 1);
                if (field(L, entry, "uniforms") == LUA_TTABLE) slot.uniforms = uniformLines(L, lua_gettop(L));
                lua_pop(L, 1);
                if (hasTex && hasLayer) slots.push_back(std::move(slot));
            }
            lua_pop(L, 1);
        }
    }

    void misc(lua_State* L, int t, MaterialDesc& d) {
        flag(L, t, "normals", d.normals);
        field(L, t, "opacity");
        d.opacityCode = kOpacityNone;
        if (lua_type(L, -1) == LUA_TSTRING) {
            const char* o = lua_tostring(L, -1);
            if (std::strcmp(o, "blend") == 0) d.opacityCode = kOpacityBlend;
            else if (std::strcmp(o, "alpha_test") == 0) d.opacityCode = kOpacityAlphaTest;
            else if (std::strcmp(o, "sum_blend") == 0) d.opacityCode = kOpacitySumBlend;
        }
        lua_pop(L, 1);
        flag(L, t, "depthBias", d.depthBiasFlag);
        d.shadowCasterFlag = true;
        flag(L, t, "shadowCaster", d.shadowCasterFlag);
        d.onlyShadowCasterFlag = false;
        flag(L, t, "onlyShadowCaster", d.onlyShadowCasterFlag);
    }

    // Pushes t[name] (raw) and returns its type.
    static int field(lua_State* L, int t, const char* name) {
        lua_pushstring(L, name);
        lua_rawget(L, t);
        return lua_type(L, -1);
    }

    // A boolean field: a boolean, or a number (non-zero is true); otherwise out stays.
    static void flag(lua_State* L, int t, const char* name, bool& out) {
        int type = field(L, t, name);
        if (type == LUA_TBOOLEAN) out = lua_toboolean(L, -1) != 0;
        else if (type == LUA_TNUMBER) out = lua_tonumber(L, -1) != 0;
        lua_pop(L, 1);
    }

    // Array element i of t as text; false (and nothing pushed) when it is no string
    // or number, which ends the array.
    bool element(lua_State* L, int t, int i, std::string& out) {
        lua_rawgeti(L, t, i);
        bool ok = text(L, -1, out);
        lua_pop(L, 1);
        return ok;
    }

    // The value at index as text when it is a string or a number (converted as Lua
    // converts numbers, on a copy so that table traversal keys stay intact).
    bool text(lua_State* L, int index, std::string& out) {
        int type = lua_type(L, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
        lua_pushvalue(L, index);
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        if (n > textLeft_)
            ZY_THROWF("Can't parse file: %s. Reason: the catalogue holds more than %zu bytes of text", path_.c_str(),
                      textTotal_);
        textLeft_ -= n;
        out.assign(s, n);
        lua_pop(L, 1);
        return true;
    }

    std::vector<MaterialDesc>& out_;
    std::string path_;
    std::size_t textLeft_;
    std::size_t textTotal_ = textLeft_;
};

int readTables(lua_State* L) {
    auto* reader = static_cast<TableReader*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    try {
        reader->readAll(L);
    } catch (const std::exception& e) {
        reader->failure = e.what();
    }
    // Raised only here, once the C++ frames that failed are gone.
    if (!reader->failure.empty()) return luaL_error(L, "%s", reader->failure.c_str());
    return 0;
}

} // namespace

std::string catalogueName(const std::string& key) {
    for (const char* alias : {"metal", "Concrete", "Ground", "Grass", "billboard"})
        if (key == alias) return "default";
    return key;
}

void readCatalogue(const std::string& path, std::vector<MaterialDesc>& out, const CatalogueLimits& limits) {
    zy::script::State state(kCatalogueStateName);
    lu::ScriptLimits bounds(state, limits.memoryBytes); // declared after the state: restored before it closes
    lua_State* L = state;
    // The library functions whose C loops the instruction budget cannot see.
    lu::boundLibraries(L);
    {
        lu::ScriptLimits::Run run(bounds, limits.instructions);
        if (zy::script::loadFile(L, path.c_str()) != 0) ZY_THROW("Can't load file: " + path + ". Reason: " + luaMessage(L));
    }
    {
        lu::ScriptLimits::Run run(bounds, limits.instructions);
        if (lua_pcall(L, 0, 0, 0) != 0) ZY_THROW("Can't parse file: " + path + ". Reason: " + luaMessage(L));
    }
    lu::ScriptLimits::Run run(bounds, limits.instructions);
    TableReader reader(out, path, limits.textBytes);
    if (lua_cpcall(L, readTables, &reader) != 0) {
        if (!reader.failure.empty()) ZY_THROW(reader.failure);
        ZY_THROW("Can't parse file: " + path + ". Reason: " + luaMessage(L));
    }
    lua_settop(L, 0);
}
