#include "Export.h"

#include <memory>
#include <vector>

#include "ConnectorExport.h"
#include "Export2.h"
#include "ExporterOptions.h"
#include "LightExport.h"
#include "NodeText.h"
#include "NodeTransform.h"
#include "RootNode.h"
#include "HostMath.h"
#include "SceneAccess.h"
#include "LodNumberRoots.h"
#include "TextCase.h"
#include "Util.h"
#include "zy/ExtException.h"

namespace zyexp {

namespace {

// One step of the walk: a node to visit below a model parent, or a LOD or
// number root to finish once the children it walks are done.
struct WalkItem {
    INode* node = nullptr;
    model::Node* parent = nullptr;
    osg::Mat4d parentWorld;
    std::unique_ptr<PendingRoot> finish;
};

using WalkStack = std::vector<WalkItem>;

// Runs one exporter of a node's object; an exception stays with that node.
template <class F>
void guarded(INode* node, F&& exportIt)
{
    try {
        exportIt();
    } catch (const zy::ExtException& e) {
        addExceptionMessage(e, nodeName(node));
    } catch (const std::exception& e) {
        addMessage("%s Node: %s.", e.what(), nodeName(node).c_str());
    }
}

void exportGeometryObject(ExportState& state, INode* node, model::Node* parent, Object* obj,
                          const lu::NodeRecord& record)
{
    // Bones and other helper geometry carry no mesh.
    if (obj->GetInterface(I_AUXILIARY_GEOMETRY) || state.boneIndex(node) >= 0)
        return;
    if (record.hasFlag(lu::kFakeLights)) {
        if (state.lights)
            guarded(node, [&] { state.lights->exportFakeLights(node, parent, obj, record); });
        return;
    }
    guarded(node, [&] { exportGeometry(state.ctx, node, parent, obj, record); });
}

void exportLightObject(ExportState& state, INode* node, model::Node* parent, Object* obj,
                       const lu::NodeRecord& record)
{
    const Class_ID id = obj->ClassID();
    if (id == OMNI_LIGHT_CLASS_ID) {
        if (state.lights)
            guarded(node, [&] { state.lights->exportOmni(node, parent, obj, record); });
    } else if (id == SPOT_LIGHT_CLASS_ID || id == FSPOT_LIGHT_CLASS_ID) {
        if (state.lights)
            guarded(node, [&] { state.lights->exportSpot(node, parent, obj, record); });
    } else {
        ZYEXP_MESSAGE("Unsupported source of light. Node: %s.", nodeName(node).c_str());
    }
}

void exportShapeObject(ExportState& state, INode* node, model::Node* parent, Object* obj,
                       const lu::NodeRecord& record)
{
    if (record.hasFlag(lu::kFakeLights)) {
        if (state.lights)
            guarded(node, [&] { state.lights->exportFakeLights(node, parent, obj, record); });
    } else if (record.hasFlag(lu::kCollisionLine)) {
        guarded(node, [&] { exportCollisionSegments(state.ctx, node, parent, obj, record); });
    } else if (record.flags == 0 || record.hasFlag(lu::kRenderable)) {
        guarded(node, [&] { exportShapeLines(state.ctx, node, parent, obj, record); });
    }
}

// The eight corners of the helper's box in host world space; false (with a
// message) for a helper that has no box: only dummy helpers have one.
bool helperBox(ExportState& state, INode* node, Object* obj, const char* flag, HelperBox& out)
{
    if (obj->ClassID() != DUMMY_CLASS_ID) {
        ZYEXP_MESSAGE("Node '%s' has type '%s' but it is not a dummy helper, so it has no box.",
                      nodeName(node).c_str(), flag);
        return false;
    }
    const Box3 box = static_cast<DummyObject*>(obj)->GetBox();
    const osg::Mat4d objectTM = toMat4d(node->GetObjectTM(state.ctx.time));
    for (int i = 0; i < 8; ++i) {
        const osg::Vec3d corner{(i & 1) ? box.pmax.x : box.pmin.x, (i & 2) ? box.pmax.y : box.pmin.y,
                                (i & 4) ? box.pmax.z : box.pmin.z};
        out.corners[size_t(i)] = objectTM.transformPoint(corner);
    }
    out.set = true;
    return true;
}

// A bounding-box helper's "maxFrame" sets the factor that rescales argument key
// times: 4800 / (ticks per frame x maxFrame).
void setKeyTimeFactor(ExportState& state, INode* node, const lu::NodeRecord& record)
{
    float maxFrame = 0;
    if (!record.properties.getFloat("maxFrame", maxFrame)) {
        state.options->setKeyTimeFactor(false, 1.0);
        return;
    }
    if (!(maxFrame > 0)) {
        ZYEXP_MESSAGE("Node '%s' has maxFrame %g; it must be above 0.", nodeName(node).c_str(), double(maxFrame));
        state.options->setKeyTimeFactor(false, 1.0);
        return;
    }
    state.options->setKeyTimeFactor(true, 4800.0 / (double(GetTicksPerFrame()) * double(maxFrame)));
}

// Whether a plain helper becomes a connector by its name and place.
bool mayBeConnector(ExportState& state, INode* node)
{
    const zy::string name = nodeName(node);
    return name.find("lights_direction") == zy::string::npos && name != "ORIGIN" && !node->IsGroupHead() &&
           !equalsIgnoringAsciiCase(name, state.sceneBaseName);
}

// The helper rules. Answers the LOD or number root whose children the walk
// must walk below it, or null when the children are walked as usual.
std::unique_ptr<PendingRoot> exportHelper(ExportState& state, INode* node, model::Node* self, Object* obj,
                                          const lu::NodeRecord& record)
{
    if (record.hasFlag(lu::kBoundingBox) && helperBox(state, node, obj, "bounding_box", state.boundingBox))
        setKeyTimeFactor(state, node, record);
    if (record.hasFlag(lu::kUserBox))
        helperBox(state, node, obj, "user_box", state.userBox);

    std::unique_ptr<PendingRoot> root;
    if (record.hasFlag(lu::kLodRoot))
        root = startLodRoot(state, node, self, record);
    else if (record.hasFlag(lu::kNumberRoot))
        root = startNumberRoot(state, node, self, record);
    else if (mayBeConnector(state, node))
        guarded(node, [&] { exportConnector(state, node, self, record); });

    if (nodeName(node) == "ORIGIN") {
        const Point3 p = node->GetNodeTM(state.ctx.time).GetTrans();
        state.originOffset = {p.x, p.y, p.z};
    }
    return root;
}

void pushChildren(WalkStack& stack, INode* node, model::Node* parent, const osg::Mat4d& world)
{
    for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
        if (INode* child = node->GetChildNode(i))
            stack.push_back({child, parent, world, nullptr});
}

void visit(ExportState& state, WalkStack& stack, const WalkItem& item)
{
    INode* node = item.node;
    countProgress(state);
    Interface* host = state.ctx.host;
    if ((host && host->GetCancel()) || (node->IsNodeHidden() && !state.options->exportHiddenObjects()))
        return;

    const lu::NodeRecord record = buildNodeRecord(node, *state.options, state.configDirectory);
    NodeTransform self;
    try {
        self = buildNodeTransform(state, node, item.parent, item.parentWorld, record);
    } catch (const zy::ExtException& e) {
        // Without its own node the subtree still hangs where it would have.
        addExceptionMessage(e, nodeName(node));
        self = {item.parent, item.parentWorld};
    }

    std::unique_ptr<PendingRoot> root;
    const ObjectState& os = node->EvalWorldState(state.ctx.time);
    if (Object* obj = os.obj) {
        switch (obj->SuperClassID()) {
        case GEOMOBJECT_CLASS_ID: exportGeometryObject(state, node, self.node, obj, record); break;
        case LIGHT_CLASS_ID: exportLightObject(state, node, self.node, obj, record); break;
        case SHAPE_CLASS_ID: exportShapeObject(state, node, self.node, obj, record); break;
        case HELPER_CLASS_ID: root = exportHelper(state, node, self.node, obj, record); break;
        default: break;
        }
    }

    if (root) {
        // The root's children go below its node, in its order, then the root is finished.
        model::Node* below = root->rootNode;
        std::vector<INode*> children = root->children;
        stack.push_back({nullptr, nullptr, self.world, std::move(root)});
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, below, self.world, nullptr});
        return;
    }
    pushChildren(stack, node, self.node, self.world);
}

} // namespace

void countProgress(ExportState& state)
{
    ++state.nodeCounter;
    if (state.ctx.host && state.nodeTotal > 0) {
        const float fraction = float(state.nodeCounter) / float(state.nodeTotal);
        state.ctx.host->ProgressUpdate(int(fraction * 100.0f), TRUE, nullptr);
    }
}

void walkScene(ExportState& state, INode* top, model::Node* parent, const osg::Mat4d& parentWorld)
{
    WalkStack stack;
    stack.push_back({top, parent, parentWorld, nullptr});
    while (!stack.empty()) {
        WalkItem item = std::move(stack.back());
        stack.pop_back();
        const bool cancelled = state.ctx.host && state.ctx.host->GetCancel();
        if (item.finish) {
            // Finished even when cancelled: the nodes built below it must stay reachable.
            finishRoot(*item.finish, cancelled);
            continue;
        }
        if (!cancelled)
            visit(state, stack, item);
    }
}

} // namespace zyexp
