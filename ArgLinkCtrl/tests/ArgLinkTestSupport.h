#pragma once
// What the controller tests share: a host with a fresh scene and the library's
// module handle, a holder that owns the controllers a test makes, and key helpers.
#include <gtest/gtest.h>

#include <vector>

#include "ArgBasedManager.h"
#include "ArgLinkStrings.h"
#include "ControllerKinds.h"
#include "maxsdk/Max.h"
#include "mem/Controllers.h"
#include "mem/MemInterface.h"

namespace arglink_test {

// A plain reference maker that keeps what it holds alive; deleting it lets go.
class Holder : public ReferenceMaker {
public:
    ~Holder() override { DeleteAllRefsFromMe(); }
    template <class T>
    T* Hold(T* target) {
        refs_.push_back(nullptr);
        ReplaceReference(int(refs_.size()) - 1, target);
        return target;
    }
    int NumRefs() override { return int(refs_.size()); }
    RefTargetHandle GetReference(int i) override { return refs_[std::size_t(i)]; }

protected:
    void SetReference(int i, RefTargetHandle t) override { refs_[std::size_t(i)] = t; }

private:
    std::vector<RefTargetHandle> refs_;
};

class ArgLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.ResetScene();
        host.UI().SetEcho(false);
        arglink::SetModule(reinterpret_cast<HINSTANCE>(UINT_PTR(0x1000)));
        holder = std::make_unique<Holder>();
    }
    void TearDown() override {
        holder.reset();
        host.ResetScene();
        // Every controller is gone, so the manager has forgotten everything.
        EXPECT_EQ(manager.NumControllers(), 0u);
        EXPECT_EQ(manager.GetCurrentArgument(), -1);
    }
    template <class Kind>
    Kind* Make() {
        return holder->Hold(new Kind(false));
    }

    MemInterface& host = TheMemInterface();
    ArgBasedManager& manager = ArgBasedManager::Get();
    std::unique_ptr<Holder> holder;
};

inline float FloatAt(Control* c, TimeValue t) {
    float v = 0;
    Interval valid = FOREVER;
    c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
    return v;
}

inline void SetFloat(Control* c, TimeValue t, float v) { c->SetValue(t, &v, 1, CTRL_ABSOLUTE); }

// Keys a linear float controller (any value type with a key interface of its kind).
template <class Key, class V>
void AddKey(Control* c, TimeValue t, const V& v) {
    Key k;
    k.time = t;
    k.val = v;
    IKeyControl* keys = GetKeyControlInterface(c);
    ASSERT_NE(keys, nullptr);
    keys->AppendKey(&k);
    keys->SortKeys();
}

} // namespace arglink_test
