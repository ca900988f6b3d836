// The world-space invariant on random scenes: whatever the hierarchy,
// transforms, object offsets, ORIGIN helper and model scale, every exported
// thing sits where the host shows it: its control node's world matrix in the
// written file equals the host's GetObjectTM x ORIGIN shift x conversion.
#include <random>

#include "ExporterTestSupport.h"

namespace zyexp::test {
namespace {

class WorldInvariantTest : public ExportTest {
protected:
    std::mt19937 rng_{20261212};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    Point3 point(float range) { return Point3(uniform(-range, range), uniform(-range, range), uniform(-range, range)); }
    Quat rotation()
    {
        Point3 axis = point(1);
        if (Length(axis) < 1e-3f)
            axis = Point3(0, 0, 1);
        return Quat(AngAxis(Normalize(axis), uniform(-3.1f, 3.1f)));
    }
    // Non-uniform, sometimes mirroring, with a turned stretch axis.
    ScaleValue scale()
    {
        Point3 s(uniform(0.2f, 3.0f), uniform(0.2f, 3.0f), uniform(0.2f, 3.0f));
        if (uniform(0, 1) < 0.3f)
            s.x = -s.x;
        return ScaleValue(s, rotation());
    }

    // A random hierarchy of dummy helpers (each a connector), one of them ORIGIN.
    std::vector<INode*> randomScene(int count)
    {
        std::vector<INode*> nodes;
        const int origin = int(uniform(0, float(count)));
        for (int i = 0; i < count; ++i) {
            INode* parent = nodes.empty() || uniform(0, 1) < 0.2f ? nullptr : nodes[size_t(uniform(0, float(nodes.size())))];
            const std::string name = i == origin ? "ORIGIN" : "Node" + std::to_string(i);
            INode* n = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
            scene().Place(n, point(20), rotation(), scale());
            if (uniform(0, 1) < 0.5f) {
                n->SetObjOffsetPos(point(5));
                n->SetObjOffsetRot(rotation());
                n->SetObjOffsetScale(scale());
            }
            nodes.push_back(n);
        }
        return nodes;
    }
};

osg::Mat4d toMat(const Matrix3& m)
{
    osg::Mat4d r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[row * 4 + col] = m.GetRow(row)[col];
    return r;
}

TEST_F(WorldInvariantTest, ConnectorsSitWhereTheHostShowsThem)
{
    for (int round = 0; round < 22; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        const int scaleIndex = round % 11;
        options().setModelScale(scaleIndex);
        const std::vector<INode*> nodes = randomScene(12);

        const std::string file = path("random.zym");
        std::filesystem::remove(file);
        exportTo(file);
        ASSERT_TRUE(shownErrors().empty()) << allShownErrors();
        const zym::Description d = readChecked(file);

        INode* origin = host().GetINodeByName(L"ORIGIN");
        const Point3 o = origin->GetNodeTM(host().GetTime()).GetTrans();
        const osg::Mat4d toModel =
            osg::Mat4d::translate({-o.x, -o.y, -o.z}) * ZyModelExporter::conversionMatrix(scaleIndex);

        ASSERT_EQ(d.connectors.size(), nodes.size() - 1);
        for (const zym::Connector& c : d.connectors) {
            INode* node = host().GetINodeByName(FromUTF8(c.name).c_str());
            ASSERT_TRUE(node) << c.name;
            const osg::Mat4d expected = toMat(node->GetObjectTM(host().GetTime())) * toModel;
            const zym::Mat4d actual = worldMatrix(d, std::int32_t(c.control.index));
            double magnitude = 1;
            for (double e : expected.m)
                magnitude = std::max(magnitude, std::abs(e));
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(actual[size_t(i)], expected.m[i], 1e-5 * magnitude) << c.name << " element " << i;
        }
    }
}

} // namespace
} // namespace zyexp::test
