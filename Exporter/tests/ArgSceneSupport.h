#pragma once
// Scenes with argument-keyed controllers: the controller plug-in is loaded the
// way zyhost loads it (the exporter never links it) and its controllers are
// made through the host by class id.
#include <memory>
#include <vector>

#include "ExporterTestSupport.h"
#include "shared/IArgLinkCtrl.h"
#include "zyhost/PluginLoader.h"

namespace zyexp::test {

// Keeps controllers that hang in no scene alive for the length of a test.
class ControllerHolder : public ReferenceMaker {
public:
    ~ControllerHolder() override { DeleteAllRefsFromMe(); }
    template <class T>
    T* hold(T* target)
    {
        refs_.push_back(nullptr);
        ReplaceReference(int(refs_.size()) - 1, target);
        return target;
    }
    int NumRefs() override { return int(refs_.size()); }
    RefTargetHandle GetReference(int i) override { return refs_[size_t(i)]; }

protected:
    void SetReference(int i, RefTargetHandle t) override { refs_[size_t(i)] = t; }

private:
    std::vector<RefTargetHandle> refs_;
};

class ArgSceneTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(loader_.Load(std::string(ZYMEXP_PLUGIN_DIR) + "/ArgLinkCtrl.so"))
            << (loader_.Errors().empty() ? "" : loader_.Errors().front());
        holder_ = std::make_unique<ControllerHolder>();
    }
    void TearDown() override
    {
        holder_.reset();
        host().ResetScene();
        loader_.UnloadAll();
        ExportTest::TearDown();
    }

    // A new argument-keyed controller of the kind (held for the test).
    IArgLinkCtrl* argController(SClass_ID super, Class_ID id)
    {
        auto* c = static_cast<Control*>(host().CreateInstance(super, id));
        EXPECT_TRUE(c);
        return GetArgLinkCtrl(holder_->hold(c));
    }
    // Appends track as the controller's track of argument; answers its index.
    static int addTrack(IArgLinkCtrl* c, int argument, Control* track)
    {
        const int i = c->AppendTrack(track);
        c->SetTrackArgument(i, argument);
        return i;
    }

    zyhost::PluginLoader loader_{host().GetClassDirectory()};
    std::unique_ptr<ControllerHolder> holder_;
};

} // namespace zyexp::test
