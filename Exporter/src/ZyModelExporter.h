#pragma once
// The exporter: the host's scene export class for ".zym" files. DoExport turns
// the host's scene into one ZYM file: model tree with the conversion into model
// space, scene walk, passes, root boxes, writing, then the Errors dialog, the
// external viewer and the statistics window.
#include <memory>
#include <string>

#include "ArgAnimationExport.h"
#include "ExportState.h"
#include "LightsExport.h"
#include "SkinExport.h"
#include "MtlKeeper.h"
#include "maxsdk/Max.h"
#include "zy/Shared.h"

namespace model {
class RootNode;
class TransformNode;
} // namespace model

class ZyModelExporter : public SceneExport {
public:
    ZyModelExporter();
    ~ZyModelExporter() override;

    int ExtCount() override { return 1; }
    const MCHAR* Ext(int n) override;
    const MCHAR* LongDesc() override { return _M("Korvane Model Exporter"); }
    const MCHAR* ShortDesc() override { return _M("zy::Model Exporter"); }
    const MCHAR* AuthorName() override { return _M("ZYM tool chain developers"); }
    const MCHAR* CopyrightMessage() override { return _M("Copyright (c) ZYM tool chain developers"); }
    const MCHAR* OtherMessage1() override { return _M(""); }
    const MCHAR* OtherMessage2() override { return _M(""); }
    unsigned int Version() override;
    void ShowAbout(HWND parent) override;
    // Returns 0 only when an export is already running; 1 for every other
    // outcome (written, failed or cancelled).
    int DoExport(const MCHAR* name, ExpInterface* ei, Interface* host, BOOL suppressPrompts = FALSE,
                 DWORD options = 0) override;
    BOOL SupportsOptions(int ext, DWORD options) override { return 1; }

    // The conversion from host world space into model space for a scale index:
    // the axis swap (x, y, z) -> (x, z, -y) times the model scale.
    static osg::Mat4d conversionMatrix(int modelScaleIndex);

protected:
    // Called once the walk is done and the ORIGIN shift applied, before the
    // passes: the model as the scene built it (tests look at it here).
    virtual void walkedModel(const model::RootNode& root) {}

private:
    void startExport(Interface* host);
    void createModelTree();
    void collectBones();
    void countNodes();
    bool walkScene();
    void applyOriginOffset();
    bool resolveSkinBones();
    bool optimizeAndSave(const std::string& path);
    void optimize();
    void smoothNormals();
    void settleRootBoxes();
    void setHelperBoxes();
    void report(const std::string& path);
    int finishExport();

    void resetState();

    Interface* host_ = nullptr;
    zyexp::ExportState state_;
    zyexp::LightsExport lights_{state_};
    zyexp::MtlKeeper materials_;
    std::unique_ptr<zyexp::ArgAnimationExport> animation_;
    std::unique_ptr<zyexp::SkinExport> skins_;
    zy::Ref<model::RootNode> root_;
    model::TransformNode* conversion_ = nullptr;
};

namespace zyexp {

// Set while an export runs: a nested DoExport returns at once.
bool exportRunning() noexcept;

} // namespace zyexp
