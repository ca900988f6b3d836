#pragma once
// Scene objects in Lua. A script variable holding a node, material or controller
// is a userdata watching its object through a reference that the host clears when
// the object is deleted: using it afterwards stops the script with "the node was
// deleted" (or material, controller) instead of reading freed memory. A variable
// never keeps its object alive.
//
// Bindings in other files push and check objects through these functions; they
// raise Lua errors, so call them only from functions called by Lua.
#include <lua.hpp>

class Interface;
class ReferenceTarget;

namespace zyhost {

enum class ScriptKind { Node, Material, Controller };

// Installs the object metatable and the host pointer in a new state.
void InstallScriptObjects(lua_State* L, Interface& host);
Interface& ScriptHostOf(lua_State* L);

// Pushes the object, or nil for null.
void PushSceneObject(lua_State* L, ReferenceTarget* target, ScriptKind kind);

// The live object at index i, when it is one of ours (of any kind), else false.
// A deleted object stops the script.
bool ToSceneObject(lua_State* L, int i, ReferenceTarget*& target, ScriptKind& kind);

// The live object of the kind at index i; anything else stops the script with a
// type error naming `what`.
ReferenceTarget* CheckSceneObject(lua_State* L, int i, ScriptKind kind, const char* what);

const char* ScriptKindName(ScriptKind kind);

} // namespace zyhost
