// zym stats: the figures of a file agree with those the model library computes
// for the model the file was saved from, and add what the library leaves out.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "ModelFixtures.h"
#include "ZymTestSupport.h"
#include "utils/Statistics.h"
#include "zym/FileReader.h"
#include "zym/ModelBuilder.h"
#include "zym/Statistics.h"

namespace zym::test {
namespace {

// Returns the first child with the given key. If there is none, it records a failure and returns
// the item itself, so the caller still gets a valid reference.
const model::StatisticsItem& child(const model::StatisticsItem& item, const std::string& key)
{
    for (const model::StatisticsItem& c : item.children)
        if (c.key == key)
            return c;
    ADD_FAILURE() << "no " << key;
    return item;
}

TEST(Statistics, FileFiguresAgreeWithTheModelLibrary)
{
    // The copy is named "keel" and gets four indices of primitive type 1, while its vertices stay
    // those of the first node.
    Json m = meshModel();
    // A second opaque render node, a line node and two bones.
    Json copy = m["render_nodes"][0];
    copy["name"] = "keel";
    copy["indices"] = {{"primitive", 1}, {"values", {0, 1, 2, 3}}};
    m["render_nodes"].push_back(copy);
    m["tree"]["children"].push_back(Json::parse(R"({"class": "Bone", "name": "b", "children": [{"class": "IKBone", "name": "c"}]})"));

    const Description d = fromJson(m);
    const zy::Ref<model::RootNode> root = buildModel(d);
    const model::StatisticsItem expected = model::buildStatistics(*root);
    const std::string path = tempPath("stats.zym");
    root->save(path, 10);
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    // The file's figures come from the bytes read back, while `expected` comes from the model that
    // was saved, so the two are made independently.
    const Statistics s = buildStatistics(readDescription(bytes));

    EXPECT_EQ(std::to_string(s.treeNodes), child(expected, "nTransformNodes").value);
    EXPECT_EQ(s.bones, 2u);
    // Of the five tree nodes, two are the added Bone and IKBone, which leaves three transform
    // nodes.
    EXPECT_EQ(s.transformNodes, s.treeNodes - 2);
    const model::StatisticsItem& render = child(expected, "nRenderNodes");
    EXPECT_EQ(std::to_string(s.renderNodes), render.value);
    // Kinds must come in the library's order, opaque before transparent. The library's key adds
    // the blending in parentheses to the class, as in "model::RenderNode(Opaque)".
    ASSERT_EQ(s.renderKinds.size(), render.children.size());
    const char* blendings[] = {"opaque", "transparent"};
    const char* libraryBlendings[] = {"(Opaque)", "(Transparent)"};
    for (std::size_t i = 0; i < s.renderKinds.size(); ++i) {
        EXPECT_EQ("model::" + s.renderKinds[i].kind + libraryBlendings[i], render.children[i].key);
        EXPECT_EQ(s.renderKinds[i].blending, blendings[i]);
        EXPECT_EQ(std::to_string(s.renderKinds[i].count), render.children[i].value);
    }
    EXPECT_EQ(std::to_string(s.faces), child(expected, "nFaces").value);
    EXPECT_EQ(std::to_string(s.materials), child(expected, "nMaterials").value);
    EXPECT_EQ(std::to_string(s.arguments), child(expected, "nArguments").value);

    // Vertices come from the first node (4), the second (3) and the keel copy of the first (4).
    // Indices are 6 and 3 for the originals and 4 for the keel.
    EXPECT_EQ(s.vertices, 4u + 3u + 4u);
    EXPECT_EQ(s.indices, 6u + 3u + 4u);
    EXPECT_EQ(s.indexBlocks[0], 3u);
    EXPECT_EQ(s.bytes, bytes.size());
    // The bytes of the parts must add up to the whole file size.
    const std::uint64_t parts = std::accumulate(s.bytesByPart.begin(), s.bytesByPart.end(), std::uint64_t(0),
                                                [](std::uint64_t sum, const auto& p) { return sum + p.second; });
    EXPECT_EQ(parts, bytes.size());
    ASSERT_EQ(s.bytesByPart.size(), 4u);
    EXPECT_EQ(s.bytesByPart[3].first, "render nodes");

    std::ostringstream printed;
    printStatistics(s, printed);
    // The printed report must hold these lines in this order, indented as shown.
    EXPECT_NE(printed.str().find("\n  tree nodes: 5 (3 transform nodes, 2 bones)\n  render nodes: 3\n"
                                 "    RenderNode, opaque: 2\n    RenderNode, transparent: 1\n  faces: 5\n"),
              std::string::npos)
        << printed.str();
    const Json j = statisticsJson(s);
    EXPECT_EQ(j["render_nodes_by_class"][1]["blending"], "transparent");
    EXPECT_EQ(j["bytes"]["total"], bytes.size());
}

} // namespace
} // namespace zym::test
