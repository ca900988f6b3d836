#pragma once
// Bounds on what untrusted property text may cost: a memory ceiling for the
// Lua state and a work budget for each evaluation, so that text such as
// `while true do end`, `("x"):rep(2^30)` or a library call over a huge table
// ends in a Lua error instead of hanging or exhausting the host.
//
// The budget is counted in units of about one VM instruction. The count hook
// charges the instructions; the allocator charges one unit per
// kBytesPerUnit bytes allocated (copying strings and growing tables is work
// the VM does in one instruction); library functions whose C loops do work
// without allocating (table shifts and sorts, pattern matching) charge it
// through charge() before they start (BoundedLibraries.h).
#include <cstddef>

#include <lua.hpp>

namespace lu {

class ScriptLimits {
public:
    static constexpr size_t kDefaultMemoryBytes = size_t(128) << 20;
    static constexpr long kDefaultInstructions = 20'000'000;
    static constexpr double kBytesPerUnit = 32;

    // Wraps the state's allocator; the state must be closed or the limits
    // destroyed (which restores the allocator) before the other goes away.
    explicit ScriptLimits(lua_State* L, size_t memoryBytes = kDefaultMemoryBytes);
    ~ScriptLimits();
    ScriptLimits(const ScriptLimits&) = delete;
    ScriptLimits& operator=(const ScriptLimits&) = delete;

    // One bounded run: while it lives, Lua code on the state (coroutines
    // included) may do about `instructions` units of work and the state may
    // not grow beyond the memory ceiling. Exceeding either raises a Lua error
    // inside the running code ("evaluation stopped after <n> instructions",
    // "not enough memory").
    class Run {
    public:
        Run(ScriptLimits& limits, long instructions = kDefaultInstructions);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        ScriptLimits& limits_;
    };

    // Charges `units` of work to the running evaluation of L's state and
    // raises the stop error when that spends the budget. Does nothing outside
    // a bounded run or on a state without limits. Call from a C function.
    static void charge(lua_State* L, double units);

    // False when `bytes` more would not fit under the memory ceiling of a
    // bounded run (always true outside one).
    static bool fits(lua_State* L, double bytes);

private:
    static ScriptLimits* of(lua_State* L);
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static void countHook(lua_State* L, lua_Debug* ar);
    [[noreturn]] void stop(lua_State* L);

    lua_State* L_;
    lua_Alloc inner_;
    void* innerUd_;
    size_t inUse_;
    size_t maxBytes_;
    double allocatedSinceCharge_ = 0;
    long instructionsLeft_ = 0;
    long instructionBudget_ = 0;
    bool running_ = false;
};

} // namespace lu
