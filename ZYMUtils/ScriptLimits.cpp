#include "ScriptLimits.h"

#include <cstdlib>

namespace lu {

namespace {
// The count hook fires every this many VM instructions.
constexpr int kHookInterval = 1000;
} // namespace

ScriptLimits::ScriptLimits(lua_State* L, size_t memoryBytes)
    : L_(L), maxBytes_(memoryBytes)
{
    inner_ = lua_getallocf(L, &innerUd_);
    inUse_ = size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, &ScriptLimits::allocate, this);
}

ScriptLimits::~ScriptLimits()
{
    lua_sethook(L_, nullptr, 0, 0);
    lua_setallocf(L_, inner_, innerUd_);
}

ScriptLimits* ScriptLimits::of(lua_State* L)
{
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &ScriptLimits::allocate)
        return nullptr;
    return static_cast<ScriptLimits*>(ud);
}

void* ScriptLimits::allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* self = static_cast<ScriptLimits*>(ud);
    // Only growth inside a bounded run is refused; Lua relies on shrinking
    // and freeing to succeed, and on its own bookkeeping between runs.
    if (self->running_ && nsize > osize) {
        if (self->inUse_ + (nsize - osize) > self->maxBytes_)
            return nullptr;
        // Growth is work (copying, collecting): charged in whole units. The
        // allocator cannot raise, so a spent budget only makes the count hook
        // fire at the next instruction.
        self->allocatedSinceCharge_ += double(nsize - osize);
        if (self->allocatedSinceCharge_ >= kBytesPerUnit) {
            const long units = long(self->allocatedSinceCharge_ / kBytesPerUnit);
            self->allocatedSinceCharge_ -= double(units) * kBytesPerUnit;
            self->instructionsLeft_ -= units;
            if (self->instructionsLeft_ <= 0)
                lua_sethook(self->L_, &ScriptLimits::countHook, LUA_MASKCOUNT, 1);
        }
    }
    void* result = self->inner_(self->innerUd_, ptr, osize, nsize);
    if (result || nsize == 0)
        self->inUse_ = self->inUse_ - osize + nsize;
    return result;
}

void ScriptLimits::stop(lua_State* L)
{
    // From now on the hook fires on every instruction and raises each time,
    // so a pcall in the script cannot swallow the stop: the first instruction
    // after it raises again, one level further out.
    instructionsLeft_ = 0;
    lua_sethook(L, &ScriptLimits::countHook, LUA_MASKCOUNT, 1);
    lua_pushfstring(L, "evaluation stopped after %d instructions", int(instructionBudget_));
    lua_error(L);
    std::abort(); // not reached: lua_error does not return
}

void ScriptLimits::countHook(lua_State* L, lua_Debug*)
{
    ScriptLimits* self = of(L);
    if (!self || !self->running_)
        return;
    self->instructionsLeft_ -= kHookInterval;
    if (self->instructionsLeft_ <= 0)
        self->stop(L);
}

void ScriptLimits::charge(lua_State* L, double units)
{
    ScriptLimits* self = of(L);
    if (!self || !self->running_)
        return;
    if (!(units < double(self->instructionsLeft_))) // NaN and infinity included
        self->stop(L);
    self->instructionsLeft_ -= long(units);
}

bool ScriptLimits::fits(lua_State* L, double bytes)
{
    const ScriptLimits* self = of(L);
    return !self || !self->running_ ||
           (self->inUse_ < self->maxBytes_ && bytes <= double(self->maxBytes_ - self->inUse_));
}

ScriptLimits::Run::Run(ScriptLimits& limits, long instructions) : limits_(limits)
{
    limits_.instructionBudget_ = instructions;
    limits_.instructionsLeft_ = instructions;
    limits_.allocatedSinceCharge_ = 0;
    limits_.running_ = true;
    lua_sethook(limits_.L_, &ScriptLimits::countHook, LUA_MASKCOUNT, kHookInterval);
}

ScriptLimits::Run::~Run()
{
    lua_sethook(limits_.L_, nullptr, 0, 0);
    limits_.running_ = false;
}

} // namespace lu
