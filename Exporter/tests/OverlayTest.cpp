// The node information overlay: the selected nodes' texts as viewport lines.
#include "ExporterTestSupport.h"
#include "NodeInfoOverlay.h"

namespace zyexp::test {
namespace {

class OverlayTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        startNodeInfoOverlay();
    }
    void TearDown() override
    {
        stopNodeInfoOverlay();
        ExportTest::TearDown();
    }
    INode* helper(const std::string& name, const std::string& text)
    {
        INode* n = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        if (!text.empty())
            scene().SetUserProps(n, text);
        return n;
    }
    // What the viewport shows after a redraw: (x, y, text).
    std::vector<std::tuple<int, int, std::string>> drawn()
    {
        host().RedrawViews(0);
        std::vector<std::tuple<int, int, std::string>> texts;
        for (const ViewportText& t : host().ViewportTexts())
            texts.emplace_back(t.pos.x, t.pos.y, ToUTF8(t.text));
        return texts;
    }
};

TEST_F(OverlayTest, SelectedTextsAreDrawnInSelectionOrder)
{
    INode* plain = helper("Plain", "");
    INode* hook = helper("Hook", "load = 2");
    host().SelectNode(plain);
    host().SelectNode(hook, 0);
    using Drawn = std::vector<std::tuple<int, int, std::string>>;
    EXPECT_EQ(drawn(), (Drawn{{20, 150, "Node 'Hook':"}, {70, 165, "load = 2"}}));
    ASSERT_FALSE(host().ViewportTexts().empty());
    EXPECT_EQ(host().ViewportTexts()[0].color, Point3(1, 1, 0));

    // Windows line ends: two lines, no empty third one, drawn without "\r".
    scene().SetUserProps(hook, "a = 1\r\nb = 2\r\n");
    host().SelectNode(hook);
    EXPECT_EQ(drawn(), (Drawn{{20, 150, "Node 'Hook':"}, {70, 165, "a = 1"}, {70, 180, "b = 2"}}));
    // An empty line between two line ends stays a line.
    scene().SetUserProps(hook, "a = 1\n\nb = 2");
    host().SelectNode(hook);
    EXPECT_EQ(nodeInfoOverlay().lines().size(), 4u);
}

TEST_F(OverlayTest, OptionOffShowsOneEmptyLine)
{
    options().setShowNodeInfo(false);
    host().SelectNode(helper("Hook", "load = 2"));
    ASSERT_EQ(nodeInfoOverlay().lines().size(), 1u);
    EXPECT_TRUE(nodeInfoOverlay().lines()[0].text.empty());
}

TEST_F(OverlayTest, UnloadingLeavesTheViewportAlone)
{
    host().SelectNode(helper("Hook", "load = 2"));
    EXPECT_FALSE(drawn().empty());
    stopNodeInfoOverlay();
    EXPECT_TRUE(drawn().empty());
    host().SelectNode(helper("Other", "x = 1"));
    EXPECT_TRUE(drawn().empty()); // no longer following the selection
    startNodeInfoOverlay();
}

} // namespace
} // namespace zyexp::test
