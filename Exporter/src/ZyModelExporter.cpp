#include "ZyModelExporter.h"

#include <optional>
#include <vector>

#include "AboutDialog.h"
#include "Export.h"
#include "ExporterOptions.h"
#include "ExternalViewer.h"
#include "IBone.h"
#include "MtlHandlers.h"
#include "OutputPath.h"
#include "RootNode.h"
#include "HostMath.h"
#include "SceneAccess.h"
#include "SkinNode.h"
#include "BoneExport.h"
#include "StatisticsWindow.h"
#include "Util.h"
#include "VersionText.h"
#include "transforms/TransformNode.h"
#include "utils/GeometryCleanup.h"
#include "utils/NodeMerging.h"
#include "utils/NumberNodeConverter.h"
#include "utils/RootBoxes.h"
#include "utils/ShellDetachment.h"
#include "utils/TextureChannels.h"
#include "utils/TransformOptimizer.h"
#include "zy/ExtException.h"

using namespace zyexp;

namespace {

// Set while an export runs. The host calls the exporter on its main thread
// only, so a plain integer does: it only turns away a nested export.
int exportRunningFlag = 0;

class RunningFlag {
public:
    RunningFlag() { exportRunningFlag = 1; }
    ~RunningFlag() { exportRunningFlag = 0; }
};

// Tolerance of key reduction, texture-channel comparison and welding.
constexpr double kPassTolerance = 1e-5;

} // namespace

bool zyexp::exportRunning() noexcept
{
    return exportRunningFlag != 0;
}

// Uniform texts may read the host standard material's parameters.
ZyModelExporter::ZyModelExporter()
{
    zyexp::addMaxHandler(materials_);
}

ZyModelExporter::~ZyModelExporter() = default;

const MCHAR* ZyModelExporter::Ext(int)
{
    return _M("zym");
}

osg::Mat4d ZyModelExporter::conversionMatrix(int modelScaleIndex)
{
    // Row vectors: (x, y, z) -> (x, z, -y).
    osg::Mat4d axisSwap = osg::Mat4d::zero();
    axisSwap.m[0] = 1;
    axisSwap.m[6] = -1;
    axisSwap.m[9] = 1;
    axisSwap.m[15] = 1;
    const double s = modelScaleFactor(modelScaleIndex);
    return axisSwap * osg::Mat4d::scale({s, s, s});
}

int ZyModelExporter::DoExport(const MCHAR* name, ExpInterface*, Interface* host, BOOL, DWORD)
{
    if (exportRunning())
        return 0;
    RunningFlag running;
    if (!host)
        return 1;
    startExport(host);
    createModelTree();
    collectBones();
    countNodes();
    if (!walkScene())
        return finishExport();
    applyOriginOffset();
    walkedModel(*root_);
    if (!resolveSkinBones())
        return finishExport();
    const std::string path = exportOutputPath(name, host_->GetCurFilePath());
    if (!optimizeAndSave(path))
        return finishExport();
    report(path);
    return finishExport();
}

// Every export starts from an empty state; the key-time factor of an earlier
// export is cleared too, so only this scene's bounding-box helper sets it.
void ZyModelExporter::startExport(Interface* host)
{
    host_ = host;
    resetState();
    ExporterOptions& o = options();
    o.setKeyTimeFactor(false, 1.0);
    state_.options = &o;
    state_.ctx.host = host;
    state_.ctx.time = host->GetTime();
    state_.ctx.options = &o;
    state_.ctx.materials = &materials_;
    state_.lights = &lights_;
    materials_.setTime(state_.ctx.time);
    animation_ = std::make_unique<zyexp::ArgAnimationExport>(state_.ctx.time);
    state_.animation = animation_.get();
    skins_ = std::make_unique<zyexp::SkinExport>(state_);
    state_.ctx.skins = skins_.get();
    state_.ctx.smoother = &state_.smoother;
    state_.sceneBaseName = sceneBaseName(host->GetCurFilePath());
    state_.configDirectory = pluginConfigDirectory();
}

// The root, its plain top node and the conversion transform below it: every
// scene node's model node hangs below the conversion.
void ZyModelExporter::createModelTree()
{
    root_ = zy::makeRef<model::RootNode>();
    root_->setName(nodeName(host_->GetRootNode()));
    state_.ctx.conversion = conversionMatrix(state_.options->modelScale());
    auto top = std::make_unique<model::Node>();
    auto conversion = std::make_unique<model::TransformNode>(state_.ctx.conversion);
    conversion_ = conversion.get();
    top->appendChild(conversion.release());
    root_->setTopNode(std::move(top));
    state_.ctx.root = root_.get();
}

// The bones (and the bones of skinned meshes) go into the bone list before the
// walk, so the walk can build bone nodes for them.
void ZyModelExporter::collectBones()
{
    zyexp::collectBones(host_->GetRootNode(), state_);
}

// The node total of the progress bar: every node of the scene, the root included.
void ZyModelExporter::countNodes()
{
    state_.nodeTotal = 0;
    state_.nodeCounter = 0;
    std::vector<INode*> stack{host_->GetRootNode()};
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        ++state_.nodeTotal;
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            stack.push_back(node->GetChildNode(i));
    }
}

// False when the artist cancelled: nothing is written and nothing shown.
bool ZyModelExporter::walkScene()
{
    host_->ProgressStart(_M("Exporting scene..."), TRUE);
    INode* sceneRoot = host_->GetRootNode();
    for (int i = 0; i < sceneRoot->NumberOfChildren() && !host_->GetCancel(); ++i)
        zyexp::walkScene(state_, sceneRoot->GetChildNode(i), conversion_, osg::Mat4d());
    if (host_->GetCancel()) {
        host_->ProgressEnd();
        // Nothing of this export is shown, so none of its messages may reach the next one.
        errorList().clear();
        return false;
    }
    return true;
}

// Puts the ORIGIN helper at the model origin: the scene is shifted before the
// axis swap and the scale. Helper boxes and bone matrices, which were taken in
// host world space, follow the shift.
void ZyModelExporter::applyOriginOffset()
{
    const osg::Vec3d& o = state_.originOffset;
    const osg::Mat4d shift = osg::Mat4d::translate({-o[0], -o[1], -o[2]});
    const osg::Mat4d conversion = conversion_->matrix();
    conversion_->setMatrix(shift * conversion);
    setHelperBoxes();
    // A bone matrix is the inverse of the bone's world matrix: inverse(W x C)
    // becomes inverse(W x shift x C) = inverse(C) x inverse(shift) x C x inverse(W x C).
    const osg::Mat4d correction = conversion.inverse() * shift.inverse() * conversion;
    for (const BoneEntry& bone : state_.bones)
        if (auto* b = dynamic_cast<model::IBone*>(bone.modelNode))
            b->setBoneMatrix(correction * b->boneMatrix());
    // Skinned vertices lie in model space and the mesh's own bone binds them
    // there: both follow the shift.
    const osg::Mat4d shifted = conversion.inverse() * shift * conversion;
    for (size_t n = 0; n < root_->renderNodes().size(); ++n)
        if (auto* skin = dynamic_cast<model::SkinNode*>(root_->renderNodes()[n])) {
            skin->transformPart(0, shifted);
            if (auto* own = dynamic_cast<model::IBone*>(skin->bones().front()))
                own->setBoneMatrix(correction * own->boneMatrix());
        }
    host_->ProgressEnd();
}

void ZyModelExporter::setHelperBoxes()
{
    const osg::Mat4d toModel = conversion_->matrix();
    auto modelBox = [&](const HelperBox& helper) {
        model::Box box;
        for (const osg::Vec3d& corner : helper.corners) {
            const osg::Vec3d p = toModel.transformPoint(corner);
            box.expand(osg::Vec3f{float(p[0]), float(p[1]), float(p[2])});
        }
        return box;
    };
    if (state_.boundingBox.set)
        root_->boundingBox() = modelBox(state_.boundingBox);
    if (state_.userBox.set)
        root_->userBox() = modelBox(state_.userBox);
}

// Binds every skin's bone slots 1, 2, ... to the model nodes of its bones;
// false (with the message box) when a bone was not built.
bool ZyModelExporter::resolveSkinBones()
{
    host_->ProgressStart(_M("Some work..."), TRUE);
    bool resolved = true;
    for (size_t n = 0; n < root_->renderNodes().size() && resolved; ++n) {
        auto* skin = dynamic_cast<model::SkinNode*>(root_->renderNodes()[n]);
        if (!skin)
            continue;
        const std::vector<int>& indices = state_.skinBones[skin];
        for (size_t k = 0; k < indices.size() && resolved; ++k) {
            const int i = indices[k];
            resolved = i >= 0 && size_t(i) < state_.bones.size() && state_.bones[size_t(i)].modelNode;
            if (resolved && skin->bones().size() > k + 1)
                skin->setPartControl(uint32_t(k + 1), state_.bones[size_t(i)].modelNode);
            else if (resolved)
                resolved = skin->addBone(state_.bones[size_t(i)].modelNode);
        }
    }
    if (!resolved) {
        host_->GetUIServices().MessageBox(nullptr, _M("Can't find some bones!"), _M("Error"),
                                          MB_OK | MB_ICONWARNING);
        // The messages of this export are not shown on this path either.
        errorList().clear();
    }
    host_->ProgressEnd();
    return resolved;
}

// The passes, the root boxes and the file. False when errors collected so far
// were shown instead of writing; true when the file was attempted (the errors
// of the attempt are still to be shown).
bool ZyModelExporter::optimizeAndSave(const std::string& path)
{
    try {
        optimize();
        settleRootBoxes();
        host_->ProgressStart(_M("Writing file..."), FALSE);
        host_->ProgressUpdate(1, TRUE, nullptr);
        if (showErrors(host_)) {
            host_->ProgressEnd();
            return false;
        }
        root_->save(path, uint16_t(state_.options->exportVersion()));
    } catch (const zy::ExtException& e) {
        addExceptionMessage(e);
    } catch (const std::exception& e) {
        addMessage("%s.", e.what());
    }
    host_->ProgressEnd();
    return true;
}

void ZyModelExporter::optimize()
{
    host_->ProgressStart(_M("Optimizations..."), FALSE);
    model::detachShellsFromLods(*root_);
    model::TransformOptimizer::optimize(*root_, kPassTolerance);
    if (state_.options->smoothNormals() != 0)
        smoothNormals();
    model::NumberNodeConverter::convert(*root_);
    uint32_t droppedChannels = 0;
    model::cleanTextureChannels(*root_, kPassTolerance, droppedChannels);
    model::mergeNodes(*root_);
    model::cleanGeometry(*root_, kPassTolerance);
    host_->ProgressEnd();
}

// One normal where the registered render nodes meet: after the transform
// optimisation, so the nodes' controls are the ones the file will have.
void ZyModelExporter::smoothNormals()
{
    host_->ProgressStart(_M("Smoothing normals..."), FALSE);
    state_.smoother.prepare();
    state_.smoother.smooth();
    host_->ProgressEnd();
}

void ZyModelExporter::settleRootBoxes()
{
    std::optional<double> factor;
    if (state_.options->keyTimeFactorOn())
        factor = state_.options->keyTimeFactor();
    for (const zy::ExtException& e : model::settleRootBoxes(*root_, factor))
        ZYEXP_MESSAGE("%s", e.what());
}

// After an attempted write: the errors of the attempt, then the viewer (only
// for a clean export) and the statistics.
void ZyModelExporter::report(const std::string& path)
{
    const bool errorsShown = showErrors(host_);
    if (!errorsShown && state_.options->runViewerAfterExport())
        startViewer(host_, *state_.options, path);
    if (state_.options->showExportStat())
        showStatistics(host_, *root_);
}

int ZyModelExporter::finishExport()
{
    resetState();
    return 1;
}

void ZyModelExporter::resetState()
{
    // The tree goes before the lists that point into it.
    state_ = ExportState();
    materials_.reset();
    conversion_ = nullptr;
    root_ = nullptr;
}

unsigned int ZyModelExporter::Version()
{
    return numberAfterLastDot(applicationVersionText());
}

void ZyModelExporter::ShowAbout(HWND parent)
{
    showAboutDialog(GetCOREInterface(), parent);
}
