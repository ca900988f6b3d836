#pragma once
// A scene in the in-memory host, a model root and the export context the
// geometry export works in; helpers to read back what it built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Export2.h"
#include "ExportContext.h"
#include "ExporterOptions.h"
#include "HostMath.h"
#include "MtlKeeper.h"
#include "NodeRecord.h"
#include "RenderNode.h"
#include "RootNode.h"
#include "TestMaterialAttrib.h"
#include "Util.h"
#include "scene/SceneBuilder.h"
#include "transforms/TransformNode.h"

namespace zytest {

class GeometryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheMemInterface().ResetScene();
        TheMemInterface().SetDir(APP_PLUGCFG_DIR, FromUTF8(ZY_PLUGCFG_DIR));
        zyexp::errorList().clear();
        keeper.reset();
        root = zy::makeRef<model::RootNode>();
        root->setTopNode(std::make_unique<model::TransformNode>());
        ctx.host = GetCOREInterface();
        ctx.root = root.get();
        ctx.materials = &keeper;
        ctx.options = &options;
    }
    void TearDown() override { zyexp::errorList().clear(); }

    lu::NodeRecord record(uint32_t flags = 0) const
    {
        lu::NodeRecord r(lu::SmoothNormalsMode(options.smoothNormals()));
        r.flags = flags;
        return r;
    }

    // A standard material carrying a test attribute (normals, no textures).
    StdMat2* engineMaterial(const std::string& name, TestMaterialAttrib** attribute = nullptr)
    {
        StdMat2* m = scene.StandardMaterial(name);
        TestMaterialAttrib* a = AttachTestAttrib(m);
        if (attribute)
            *attribute = a;
        return m;
    }

    void exportMesh(INode* node, const lu::NodeRecord& r)
    {
        zyexp::exportGeometry(ctx, node, root->topNode(), node->EvalWorldState(0).obj, r);
    }
    void exportMesh(INode* node) { exportMesh(node, record()); }

    model::RenderNode* renderNode(size_t i) const
    {
        return dynamic_cast<model::RenderNode*>(root->renderNodes().at(i));
    }

    // Position (x, y, z) of vertex v of a render node.
    static Point3 position(const model::BaseMeshRenderNode& node, uint32_t v)
    {
        const float* p = node.vertices().vertex(v, node.stride());
        return Point3(p[0], p[1], p[2]);
    }
    static Point3 normal(const model::BaseMeshRenderNode& node, uint32_t v)
    {
        const uint32_t at = node.material()->vertexFormat().offset(model::ChannelNormal);
        const float* p = node.vertices().vertex(v, node.stride()) + at;
        return Point3(p[0], p[1], p[2]);
    }

    // The node's transform node as the scene walk builds it for a top-level
    // node: its local matrix (here the node matrix) under the model top.
    model::Node* nodeTransform(INode* node)
    {
        auto transform = std::make_unique<model::TransformNode>(zyexp::toMat4d(node->GetNodeTM(0)));
        model::Node* raw = transform.get();
        root->topNode()->appendChild(transform.release());
        return raw;
    }

    // The world matrix of a chain of transform nodes (all arguments 0).
    static osg::Mat4d worldOf(const model::Node* node)
    {
        osg::Mat4d world;
        for (; node; node = node->parent())
            if (auto* t = dynamic_cast<const model::TransformNode*>(node))
                world = world * t->matrix();
        return world;
    }

    // p moved by m (row vector), as a host point.
    static Point3 moved(const osg::Mat4d& m, const Point3& p)
    {
        return Point3(float(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0)),
                      float(p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1)),
                      float(p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)));
    }

    static void expectNear(const Point3& a, const Point3& b, const std::string& what)
    {
        const float scale = std::max({1.0f, std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
        EXPECT_TRUE(a.Equals(b, 1e-5f * scale)) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                << b.x << ", " << b.y << ", " << b.z << ")";
    }

    std::string errors() const
    {
        std::string all;
        for (const std::string& e : zyexp::errorList())
            all += e + "\n";
        return all;
    }

    zyscene::SceneBuilder scene;
    zy::Ref<model::RootNode> root;
    zyexp::MtlKeeper keeper;
    zyexp::ExporterOptions options;
    zyexp::ExportContext ctx;
};

// Matches "<text>\tFile: <unit>:<line>." for any unit and line.
inline bool isMessage(const std::string& message, const std::string& text)
{
    return message.rfind(text + "\tFile: ", 0) == 0 && message.back() == '.';
}

} // namespace zytest
