#pragma once
// The environment property text runs in. Node text comes from scene files that
// travel between people, so it must not reach files, processes or the loader,
// and one node's text must not change what the next one sees:
// - it sees every global of the script state (the value functions and whatever
//   else the value-function script defines) except the names below, and its
//   own assignments to globals (`p` among them) stay in a fresh table per
//   evaluation;
// - a global table (the libraries: string, table, math, ...) is seen as a
//   copy of its own, made when the text first names it, so `math.floor = f`
//   changes only that evaluation's copy; the metatables of the libraries and
//   of strings are sealed (sealSharedMetatables), so getmetatable("") and
//   getmetatable(string) give `false` and setmetatable on them fails;
// - `print` writes at most kMaxPrintBytes per evaluation to the log, each
//   line counting 64 bytes more than its text; the first call beyond says
//   once that the rest is dropped.
#include <cstddef>
#include <string_view>

#include <lua.hpp>

namespace lu {

inline constexpr size_t kMaxPrintBytes = 4096;

// Globals property text cannot see.
bool isHiddenFromText(std::string_view name);

// Pushes a new, empty environment table whose missing names are looked up in
// the globals, minus the hidden ones. Allocates: call in protected mode.
void pushTextEnvironment(lua_State* L);

// Gives the string metatable and the metatables of every global table a
// `__metatable` field (false) where they have none, so that text can neither
// read nor replace them. Call once the value functions are defined.
// Allocates: call on a fresh state or in protected mode.
void sealSharedMetatables(lua_State* L);

} // namespace lu
