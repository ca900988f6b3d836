// The export driver: what gets written, where, and what happens around it
// (errors, cancel, nested calls, viewer, statistics).
#include <fstream>
#include <sstream>

#include "ExternalViewer.h"
#include "ExporterTestSupport.h"
#include "OutputPath.h"
#include "StatisticsWindow.h"

namespace zyexp::test {
namespace {

// Reads the whole file as raw bytes, so the \r\n line ends survive the comparisons.
std::string fileText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DriverTest : public ExportTest {
protected:
    // A dummy counts as a connector in the exported model, so each call adds one connector.
    INode* connector(const std::string& name, const Point3& at = Point3(0, 0, 0))
    {
        INode* n = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(n, at);
        return n;
    }
    // A scene whose export fails: a light of a kind the exporter does not take.
    void failingScene() { scene().Light("Sun", DIR_LIGHT_CLASS_ID); }
    // Counts closed dialogs with the exact caption, so a dialog opened twice counts twice.
    int shownDialogs(const MCHAR* title) const
    {
        int n = 0;
        for (const UiEvent& e : host().UI().Events())
            n += e.kind == UiEvent::DialogClosed && e.caption == title;
        return n;
    }
};

TEST_F(DriverTest, EmptySceneWritesEmptyBoxes)
{
    const std::string file = path("empty.zym");
    EXPECT_EQ(exportTo(file), 1);
    const zym::Description d = readChecked(file);
    constexpr double big = 3.4028234663852886e38;
    // Every empty box keeps the float maximum as min and its negation as max, so the first point
    // added sets both corners.
    for (const zym::Box* box : {&d.root.boundingBox, &d.root.userBox, &d.root.lightBox}) {
        EXPECT_EQ(box->min, (zym::Vec3d{big, big, big}));
        EXPECT_EQ(box->max, (zym::Vec3d{-big, -big, -big}));
    }
    EXPECT_TRUE(shownErrors().empty());
    EXPECT_TRUE(errorList().empty());
}

TEST_F(DriverTest, ConversionMatrixSwapsAxesAndScales)
{
    // With 0, point (1, 2, 3) maps to (0.01, 0.03, -0.02): every coordinate is scaled by 0.01, the
    // old z becomes y, and the old y becomes -z. With 10, the same point maps to (100, 300, -200).
    const osg::Vec3d p = ZyModelExporter::conversionMatrix(0).transformPoint({1, 2, 3});
    EXPECT_NEAR(p[0], 0.01, 1e-15);
    EXPECT_NEAR(p[1], 0.03, 1e-15);
    EXPECT_NEAR(p[2], -0.02, 1e-15);
    const osg::Vec3d q = ZyModelExporter::conversionMatrix(10).transformPoint({1, 2, 3});
    EXPECT_EQ(q, (osg::Vec3d{100, 300, -200}));
}

TEST_F(DriverTest, OriginHelperPutsItsPlaceAtTheModelOrigin)
{
    // ORIGIN itself becomes no connector, since only one is exported. Hook, at the same place,
    // ends up with translation (0, 0, 0) in elements 12 to 14 of its world matrix.
    connector("ORIGIN", Point3(10, 20, 30));
    connector("Hook", Point3(10, 20, 30));
    const std::string file = path("origin.zym");
    exportTo(file);
    const zym::Description d = readChecked(file);
    ASSERT_EQ(d.connectors.size(), 1u);
    const zym::Mat4d world = worldMatrix(d, std::int32_t(d.connectors[0].control.index));
    EXPECT_NEAR(world[12], 0.0, 1e-9);
    EXPECT_NEAR(world[13], 0.0, 1e-9);
    EXPECT_NEAR(world[14], 0.0, 1e-9);
}

TEST_F(DriverTest, OutputPathRules)
{
    // A given name is kept as it is, case included. Without one, the scene's folder is used, the
    // base name is lowercased, non-ASCII letters included, and ".zym" replaces the extension. The
    // base name loses only its last extension.
    EXPECT_EQ(exportOutputPath(L"/Out/My Model.ZYM", L"/scenes/Plane.max"), "/Out/My Model.ZYM");
    EXPECT_EQ(exportOutputPath(nullptr, L"C:\\Work\\Plane.max"), "C:\\Work\\plane.zym");
    EXPECT_EQ(exportOutputPath(nullptr, L"/Work/Scenes/ÄRMEL.MAX"), "/Work/Scenes/ärmel.zym");
    EXPECT_EQ(sceneBaseName(L"/Work/Scenes/Plane.v2.max"), "Plane.v2");

    // An export without a name writes beside the scene file.
    host().SetCurFilePath(FromUTF8(path("Scene.MAX")));
    ZyModelExporter exporter;
    exporter.DoExport(nullptr, nullptr, &host(), TRUE, 0);
    EXPECT_TRUE(std::filesystem::exists(path("scene.zym")));
}

TEST_F(DriverTest, ErrorsWriteNothingAndLeaveAnExistingFile)
{
    const std::string file = path("kept.zym");
    std::ofstream(file) << "old";
    failingScene();
    // DoExport still returns 1 when the scene fails. The old file's bytes stay untouched, and the
    // shown error ends in two \r\n pairs.
    EXPECT_EQ(exportTo(file), 1);
    EXPECT_EQ(fileText(file), "old");
    ASSERT_EQ(shownErrors().size(), 1u);
    EXPECT_EQ(shownErrors()[0].rfind("Error: Unsupported source of light. Node: Sun.\tFile: Export:", 0), 0u);
    EXPECT_EQ(shownErrors()[0].substr(shownErrors()[0].size() - 4), "\r\n\r\n");
    EXPECT_TRUE(errorList().empty());
    // No statistics after a refused write, whatever the option says.
    options().setShowExportStat(true);
    exportTo(file);
    EXPECT_EQ(shownDialogs(L"Model Info"), 0);
}

TEST_F(DriverTest, CancelWritesNothingAndShowsNothing)
{
    for (int i = 0; i < 5; ++i)
        connector("Hook" + std::to_string(i));
    failingScene(); // its message must not survive the cancel
    // Cancels at the first progress report, before the Sun error can be raised or shown.
    host().SetProgressHook([&](int) { host().SetCancel(TRUE); });
    const std::string file = path("cancel.zym");
    EXPECT_EQ(exportTo(file), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(shownErrors().empty());
    EXPECT_TRUE(errorList().empty());
    EXPECT_FALSE(host().ProgressActive());
}

TEST_F(DriverTest, NestedExportReturnsAtOnce)
{
    connector("Hook");
    // The -1 sentinel lets only the first progress report try the inner export; the outer one must
    // still finish and write its file.
    int nested = -1;
    host().SetProgressHook([&](int) {
        if (nested == -1) {
            ZyModelExporter inner;
            nested = inner.DoExport(FromUTF8(path("inner.zym")).c_str(), nullptr, &host(), TRUE, 0);
        }
    });
    EXPECT_EQ(exportTo(path("outer.zym")), 1);
    // The nested call returns 0 without writing, while the outer call returns 1.
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(std::filesystem::exists(path("inner.zym")));
    EXPECT_TRUE(std::filesystem::exists(path("outer.zym")));
    // The flag is clear again.
    EXPECT_FALSE(exportRunning());
}

TEST_F(DriverTest, ExportsOfTheSameSceneAreByteIdentical)
{
    INode* lod = connector("Lod");
    scene().SetUserProps(lod, "TYPE = \"lod_root\", A = vec2(0, 10), B = vec2(10, 20)");
    for (const char* name : {"A", "B"}) {
        INode* child = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), lod);
        scene().Place(child, Point3(1, 2, 3), Quat(AngAxis(Point3(0, 0, 1), 0.5f)));
    }
    connector("Hook", Point3(4, 5, 6));
    // Reusing one exporter object shows that no state from the first export changes the bytes of
    // the second.
    ZyModelExporter exporter; // one exporter object, two exports
    exporter.DoExport(FromUTF8(path("a.zym")).c_str(), nullptr, &host(), TRUE, 0);
    exporter.DoExport(FromUTF8(path("b.zym")).c_str(), nullptr, &host(), TRUE, 0);
    readChecked(path("a.zym"));
    EXPECT_FALSE(fileText(path("a.zym")).empty());
    EXPECT_EQ(fileText(path("a.zym")), fileText(path("b.zym")));
}

TEST_F(DriverTest, ViewerStartsOnlyAfterACleanExport)
{
    // Only the first $FILE$ is replaced, by the quoted path; arguments without it pass through
    // unchanged.
    EXPECT_EQ(viewerArguments(L"-a $FILE$ -b $FILE$", L"/x/m.zym"), L"-a \"/x/m.zym\" -b $FILE$");
    EXPECT_EQ(viewerArguments(L"-plain", L"/x/m.zym"), L"-plain");

    options().setRunViewerAfterExport(true);
    options().setViewerPath(L"/opt/viewer");
    options().setViewerArgs(L"--open $FILE$");
    options().setViewerWorkDir(L"/tmp");
    const std::string file = path("view.zym");
    exportTo(file);
    std::vector<UiEvent> shells;
    for (const UiEvent& e : host().UI().Events())
        if (e.kind == UiEvent::ShellExecuted)
            shells.push_back(e);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_NE(shells[0].text.find(L"/opt/viewer"), MSTR::npos);
    EXPECT_NE(shells[0].text.find(L"--open \"" + FromUTF8(file) + L"\""), MSTR::npos);

    // A failed start is reported; the export stands.
    host().UI().ClearEvents();
    // A shell result of 2 is reported as a failed start. The result is set to 42 before the next
    // part so that start is not refused.
    host().UI().SetShellResult(2);
    exportTo(file);
    bool reported = false;
    for (const UiEvent& e : host().UI().Events())
        reported |= e.kind == UiEvent::MessageBoxShown && e.text == L"Can't execute viewer." && e.caption == L"Error";
    EXPECT_TRUE(reported);
    host().UI().SetShellResult(42);

    // Not after errors.
    host().UI().ClearEvents();
    failingScene();
    exportTo(file);
    for (const UiEvent& e : host().UI().Events())
        EXPECT_NE(e.kind, UiEvent::ShellExecuted);
}

TEST_F(DriverTest, StatisticsWindowShowsTheTree)
{
    model::StatisticsItem root;
    root.children.push_back({"nRenderNodes", "2", {{"model::RenderNode(Opaque)", "2", {}}}});
    root.children.push_back({"nFaces", "12", {}});
    // Each line is "name = value\r\n", indented four spaces per depth; the unnamed root prints " =
    // ".
    EXPECT_EQ(statisticsText(root),
              " = \r\n    nRenderNodes = 2\r\n        model::RenderNode(Opaque) = 2\r\n    nFaces = 12\r\n");

    options().setShowExportStat(true);
    connector("Hook");
    exportTo(path("stat.zym"));
    ASSERT_EQ(shownDialogs(L"Model Info"), 1);
    std::string text;
    for (const UiEvent& e : host().UI().Events())
        for (const auto& [id, t] : e.controls)
            if (e.caption == L"Model Info" && id == 1049)
                text = ToUTF8(t);
    EXPECT_EQ(text.rfind(" = \r\n    nTransformNodes = ", 0), 0u) << text;
}

TEST_F(DriverTest, AFailedSaveIsReportedAndStillShowsStatistics)
{
    options().setShowExportStat(true);
    const std::string file = path("no/such/dir/model.zym");
    exportTo(file);
    ASSERT_EQ(shownErrors().size(), 1u);
    EXPECT_NE(shownErrors()[0].find("Can't open"), std::string::npos) << shownErrors()[0];
    // Unlike a scene error, a failed save still shows the statistics dialog.
    EXPECT_EQ(shownDialogs(L"Model Info"), 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DriverTest, ProgressTitlesInOrder)
{
    connector("Hook");
    exportTo(path("progress.zym"));
    const std::vector<MSTR> expected{L"Exporting scene...", L"Some work...", L"Optimizations...",
                                     L"Writing file..."};
    EXPECT_EQ(host().ProgressTitles(), expected);
    EXPECT_FALSE(host().ProgressActive());
    // Two nodes counted (the scene root and Hook), one walked.
    ASSERT_GE(host().ProgressPercents().size(), 2u);
    // The scene root and Hook are counted and one node is walked, so the first report is 1 of 2,
    // which is 50.
    EXPECT_EQ(host().ProgressPercents()[0], 50);
}

} // namespace
} // namespace zyexp::test

namespace zyexp::test {
namespace {

// The walk keeps its own stack: a hierarchy far deeper than any artist's
// exports like a flat one.
TEST_F(DriverTest, DeepHierarchiesExport)
{
    INode* parent = nullptr;
    // Each of the 1000 levels is a child of the one before and is offset 0.001 along x from it.
    for (int i = 0; i < 1000; ++i) {
        parent = scene().Dummy("Level" + std::to_string(i), Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
        scene().Place(parent, Point3(0.001f, 0, 0));
    }
    const std::string file = path("deep.zym");
    EXPECT_EQ(exportTo(file), 1);
    EXPECT_TRUE(shownErrors().empty()) << allShownErrors();
    // Every level is a dummy, so the walk must reach all 1000 to export 1000 connectors.
    EXPECT_EQ(readChecked(file).connectors.size(), 1000u);
}

} // namespace
} // namespace zyexp::test
