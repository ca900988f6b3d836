#pragma once
// Base for the in-memory host's objects whose one reference is their parameter
// block, shown as the sub-animatable "Parameters".
#include "maxsdk/ParamBlock.h"
#include "maxsdk/Reference.h"

template <class Base>
class WithParamBlock : public Base {
public:
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pb_ : nullptr; }
    MSTR SubAnimName(int i) override { return i == 0 ? MSTR(_M("Parameters")) : MSTR(); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pb_ : nullptr; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pb_ : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) pb_ = static_cast<IParamBlock2*>(rtarg);
    }
    // Completes a clone made empty (without a block of its own).
    template <class T>
    T* CloneWithBlock(T* copy, RemapDir& remap) {
        copy->ReplaceReference(0, remap.CloneRef(pb_));
        this->BaseClone(this, copy, remap);
        return copy;
    }

    IParamBlock2* pb_ = nullptr;
};
