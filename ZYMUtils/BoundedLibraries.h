#pragma once
// Lua 5.1's string and table libraries and its table traversal run loops in
// C, where the count hook of ScriptLimits never looks. This wraps the functions whose cost untrusted text
// could make unbounded without VM instructions or allocations, so that they
// charge their work to the evaluation's budget (ScriptLimits::charge) before
// it is done:
// - string.rep charges one unit per 4 bytes it copies (byte by byte), returns
//   at once for an empty string and fails as out of memory when the result
//   could not fit;
// - find, match, gsub and each step of a gmatch iterator charge an upper bound
//   of the matcher's work: for a plain search (subject length n, needle m)
//   n·m/32; for a pattern, the start positions tried (1 when anchored, else
//   n + 1), times the ways its r repeated items ('*', '+', '-') can share the
//   subject, C(n + r, r), times 2 per optional item ('?'), times the items
//   plus n per balance (%b) and back reference (%1-%9). Backtracking patterns
//   over long subjects are stopped before they start, while ordinary patterns
//   over the short strings of node text cost little. Patterns with more than
//   200 quantifiers and captures, each a level of C recursion in the matcher,
//   are refused ("pattern too complex");
// - table.insert and table.remove with a position charge the elements they
//   shift, table.foreachi the elements it visits, table.concat two units per
//   element and table.sort four per comparison (its comparator is wrapped);
// - table.maxn and table.foreach are replaced by versions that charge every
//   slot of the table they walk;
// - next (and pairs, which hands it out) charges the slots each step passes
//   over: a table emptied by setting its entries to nil keeps its size, and
//   a fresh `next(t)` on it would scan all of it for free.
#include <lua.hpp>

namespace lu {

// Replaces the functions in the state's string and table library tables, and
// the global next and pairs.
// Allocates: call on a fresh state or in protected mode.
void boundLibraries(lua_State* L);

} // namespace lu
