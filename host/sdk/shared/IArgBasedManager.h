#pragma once
// The process-wide argument manager: the argument currently being animated.
// The two operations are the whole interface, in this slot order; callers in other
// libraries never delete the manager through it, so it has no virtual destructor
// that would take the first slot.
class IArgBasedManager {
public:
    virtual int GetCurrentArgument() = 0;
    virtual void SetCurrentArgument(int argument) = 0;

protected:
    ~IArgBasedManager() = default;
};
