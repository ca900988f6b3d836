#pragma once
// The fields of scene objects in Lua (obj.name, node.children, ...). Reading or
// setting a field the kind does not have stops the script with an error naming
// the field and the fields there are; read-only fields refuse to be set.
//
// Nodes: name, class, parent, children, material, userProps, hidden, wireColor,
//   transform (world matrix at the time slider: four rows of three numbers),
//   position (world position {x, y, z}), target (look-at target or nil).
//   Settable: name, parent (a node or nil for the scene root), material (a material
//   or nil), userProps, hidden, wireColor, transform, position.
// Materials: name (settable), class, subMaterials (one entry per slot, false for an
//   empty one).
// Controllers: class.
#include <lua.hpp>

#include "zyhost/ScriptObjects.h"

namespace zyhost {

// Pushes the field's value; returns the number of results (1).
int GetScriptField(lua_State* L, ReferenceTarget* target, ScriptKind kind, const char* field);
// Sets the field from the value at index `value`; returns 0.
int SetScriptField(lua_State* L, ReferenceTarget* target, ScriptKind kind, const char* field, int value);

} // namespace zyhost
