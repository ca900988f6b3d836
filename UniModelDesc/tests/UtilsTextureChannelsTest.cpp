// Texture-channel cleanup: duplicate channels, channel order, packing.
#include <gtest/gtest.h>

#include "UtilsTestModels.h"
#include "utils/TextureChannels.h"
#include "zy/ExtException.h"

namespace model {
namespace {

using test::makeMaterial;
using test::makeRenderNode;

// Texture coordinate channel n has vertex-format id kUv0 + n.
constexpr int kUv0 = ChannelTexCoord0;

// The change flag and the number of channels removed, gathered from the out-parameter API.
struct Cleaned {
    bool changed;
    uint32_t dropped;
};

// Tolerance defaults to 1e-5, the bound the first test probes on each side.
Cleaned clean(RootNode& root, double tolerance = 1e-5)
{
    uint32_t dropped = 0;
    const bool changed = cleanTextureChannels(root, tolerance, dropped);
    return {changed, dropped};
}

// Each vertex holds four position floats, then uv0 and uv1 of two floats each: eight floats. A
// channel within tolerance of channel 0 on every vertex is dropped (5e-6 apart), one beyond it is
// kept (2e-5 apart).
TEST(UtilsTextureChannels, RepeatedChannelIsDroppedAndItsSlotsReadTheFirst)
{
    struct Case {
        float difference; // between channel 1 and channel 0
        bool dropped;
    };
    for (const Case c : {Case{0.0f, true}, Case{5e-6f, true}, Case{2e-5f, false}}) {
        SCOPED_TRACE(c.difference);
        // Each pair is a channel id and its component count.
        auto material = makeMaterial({{kUv0, 2}, {kUv0 + 1, 2}});
        material->setTexCoordChannel(0, 0);
        material->setTexCoordChannel(1, 1);
        // Slots 1 and 4 both read channel 1, so both must be redirected to channel 0 when it is
        // dropped.
        material->setTexCoordChannel(4, 1);
        // x y z part | uv0 | uv1
        auto node = makeRenderNode(material,
                                   {0, 0, 0, 0, 0.25f, 0.5f, 0.25f, 0.5f + c.difference, //
                                    1, 0, 0, 0, 0.75f, 1.0f, 0.75f, 1.0f, //
                                    0, 1, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                                   {0, 1, 2});
        auto root = test::makeRoot();
        root->addRenderNode(node);

        const Cleaned result = clean(*root);

        EXPECT_EQ(result.dropped, c.dropped ? 1u : 0u);
        EXPECT_EQ(result.changed, c.dropped);
        const PropertiesSet& after = *node->material();
        if (c.dropped) {
            EXPECT_NE(&after, material.get()) << "the node gets its own copy";
            EXPECT_EQ(material->vertexFormat().count(kUv0 + 1), 2) << "the shared material is untouched";
            EXPECT_EQ(after.vertexFormat().count(kUv0 + 1), 0);
            EXPECT_EQ(after.texCoordChannel(1), 0);
            EXPECT_EQ(after.texCoordChannel(4), 0);
            // With uv1 gone, each vertex shrinks from eight floats to six.
            EXPECT_EQ(node->vertices().data(),
                      (std::vector<float>{0, 0, 0, 0, 0.25f, 0.5f, 1, 0, 0, 0, 0.75f, 1.0f, 0, 1, 0, 0, 0.5f, 0.5f}));
        } else {
            EXPECT_EQ(&after, material.get());
        }
    }
}

// After renumbering each vertex holds the four position floats, the three former uv1 components,
// then the two former uv0 ones.
TEST(UtilsTextureChannels, ChannelsFollowTheOrderOfTheirSlots)
{
    // Slot 0 reads channel 1 and slot 1 reads channel 0: the channels swap
    // numbers, and so do their data and component counts.
    auto material = makeMaterial({{kUv0, 2}, {kUv0 + 1, 3}});
    material->setTexCoordChannel(0, 1);
    material->setTexCoordChannel(1, 0);
    auto node = makeRenderNode(material, {0, 0, 0, 0, /*uv0*/ 1, 2, /*uv1*/ 3, 4, 5, //
                                          1, 0, 0, 0, 6, 7, 8, 9, 10, //
                                          0, 1, 0, 0, 11, 12, 13, 14, 15},
                               {0, 1, 2});
    auto root = test::makeRoot();
    root->addRenderNode(node);

    const Cleaned result = clean(*root);

    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.dropped, 0u);
    const PropertiesSet& after = *node->material();
    EXPECT_EQ(after.texCoordChannel(0), 0);
    EXPECT_EQ(after.texCoordChannel(1), 1);
    EXPECT_EQ(after.vertexFormat().count(kUv0), 3);
    EXPECT_EQ(after.vertexFormat().count(kUv0 + 1), 2);
    EXPECT_EQ(node->vertices().data(), (std::vector<float>{0, 0, 0, 0, 3, 4, 5, 1, 2, //
                                                           1, 0, 0, 0, 8, 9, 10, 6, 7, //
                                                           0, 1, 0, 0, 13, 14, 15, 11, 12}));
}

// Renumbering needs every present channel to be named by some slot; channel 2 is not, so cleaning
// throws.
TEST(UtilsTextureChannels, RenumberingRefusesAPresentChannelNoSlotNames)
{
    // Channels 0, 1 and 2 are present; the slots name 1 and 0 (out of order,
    // so they are renumbered) but never 2.
    auto material = makeMaterial({{kUv0, 2}, {kUv0 + 1, 2}, {kUv0 + 2, 2}});
    material->setTexCoordChannel(0, 1);
    material->setTexCoordChannel(1, 0);
    auto node = makeRenderNode(material, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, //
                                          1, 0, 0, 0, 7, 8, 9, 1, 2, 3, //
                                          0, 1, 0, 0, 4, 5, 6, 7, 8, 9},
                               {0, 1, 2});
    auto root = test::makeRoot();
    root->addRenderNode(node);
    try {
        clean(*root);
        ADD_FAILURE() << "an unnamed present channel was renumbered";
    } catch (const zy::ExtException& e) {
        EXPECT_STREQ(e.what(), "Invalid texture channel.");
    }
}

// Channels 2 and 5 are packed to 0 and 1, and the slots reading them follow to the new numbers.
TEST(UtilsTextureChannels, PresentChannelsArePackedDownward)
{
    auto material = makeMaterial({{kUv0 + 2, 2}, {kUv0 + 5, 2}});
    material->setTexCoordChannel(0, 2);
    material->setTexCoordChannel(3, 5);
    const std::vector<float> data = {0, 0, 0, 0, 1, 2, 3, 4, 1, 0, 0, 0, 5, 6, 7, 8, 0, 1, 0, 0, 9, 1, 2, 3};
    auto node = makeRenderNode(material, data, {0, 1, 2});
    auto root = test::makeRoot();
    root->addRenderNode(node);

    EXPECT_TRUE(clean(*root).changed);

    const PropertiesSet& after = *node->material();
    EXPECT_EQ(after.vertexFormat().count(kUv0), 2);
    EXPECT_EQ(after.vertexFormat().count(kUv0 + 1), 2);
    EXPECT_EQ(after.vertexFormat().count(kUv0 + 2), 0);
    EXPECT_EQ(after.vertexFormat().count(kUv0 + 5), 0);
    EXPECT_EQ(after.texCoordChannel(0), 0);
    EXPECT_EQ(after.texCoordChannel(3), 1);
    EXPECT_EQ(node->vertices().data(), data) << "absent channels take no room, so the data stays";
}

// A single channel 0 read by slot 0 leaves nothing to do, so no change is reported and the node
// keeps the shared material instead of a copy.
TEST(UtilsTextureChannels, TidyNodeIsLeftAlone)
{
    auto material = makeMaterial({{kUv0, 2}});
    material->setTexCoordChannel(0, 0);
    auto node = makeRenderNode(material, {0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 3, 4, 0, 1, 0, 0, 5, 6}, {0, 1, 2});
    auto root = test::makeRoot();
    root->addRenderNode(node);

    EXPECT_FALSE(clean(*root).changed);
    EXPECT_EQ(node->material(), material.get());
}

} // namespace
} // namespace model
