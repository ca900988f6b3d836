// The options file: defaults, the file the current version writes, and files of
// every older version read line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ExporterOptions.h"

namespace zyexp {
namespace {

class OptionsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one options file.
        file_ = std::filesystem::temp_directory_path() / ("zymexp_options_" + std::to_string(::getpid()) + ".cfg");
    }
    // The file is removed after each test so no test reads a file an earlier one wrote.
    void TearDown() override { std::filesystem::remove(file_); }

    // Writing in binary keeps "\r\n" and "\n" exactly as given, which the Windows line-end case
    // depends on.
    void write(const std::string& text)
    {
        std::ofstream out(file_, std::ios::binary);
        out << text;
    }
    std::string read() const
    {
        // Reading in binary lets the saved bytes be compared exactly, with no line-end
        // translation.
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Each load goes through a real file. A failed load is recorded but the test goes on with the
    // options it got.
    ExporterOptions load(const std::string& text)
    {
        write(text);
        ExporterOptions o;
        EXPECT_TRUE(o.load(file_.string()));
        return o;
    }

    std::filesystem::path file_;
};

TEST_F(OptionsFileTest, DefaultsAndTheirFile)
{
    ExporterOptions o;
    EXPECT_EQ(o.exportVersion(), 10);
    EXPECT_EQ(o.modelScale(), 5);
    EXPECT_DOUBLE_EQ(o.modelScaleFactor(), 1.0);
    EXPECT_TRUE(o.showNodeInfo());
    EXPECT_FALSE(o.showExportStat() || o.exportHiddenObjects() || o.errorOnInvalidUserDefs() ||
                 o.runViewerAfterExport() || o.reservedFlag() || o.keyTimeFactorOn());
    EXPECT_EQ(o.smoothNormals(), 0);
    EXPECT_TRUE(o.viewerPath().empty() && o.viewerArgs().empty() && o.viewerWorkDir().empty());

    ASSERT_TRUE(o.save(file_.string()));
    // The saved file starts with 11 and ends with the export version 10. The default scale index 5
    // is written as "1:1", and the key time factor has no line.
    EXPECT_EQ(read(), "11\n0\n0\n0\n\n\n\n1\n1\n1:1\n0\n0\n1\n0\n1\n0\n10\n");
}

TEST_F(OptionsFileTest, MissingFileChangesNothing)
{
    ExporterOptions o;
    o.setExportVersion(11);
    // A path under a directory that does not exist makes load return false, and the value set
    // before stays at 11 rather than going back to the default 10.
    EXPECT_FALSE(o.load((file_.parent_path() / "no_such_dir" / "zymexp.cfg").string()));
    EXPECT_EQ(o.exportVersion(), 11);
}

TEST_F(OptionsFileTest, SaveAndLoadKeepEveryOption)
{
    ExporterOptions o;
    o.setReservedFlag(true);
    o.setSmoothNormals(2);
    o.setRunViewerAfterExport(true);
    o.setViewerPath(L"/opt/viewer/bin/zymview");
    o.setViewerArgs(L"-open $FILE$ -fast");
    o.setViewerWorkDir(L"/tmp/wörk");
    o.setModelScale(8);
    o.setExportHiddenObjects(true);
    o.setErrorOnInvalidUserDefs(true);
    o.setShowExportStat(true);
    o.setShowNodeInfo(false);
    o.setExportVersion(11);
    // The key time factor is not written, so the copy read back has it off.
    o.setKeyTimeFactor(true, 0.3); // not saved
    ASSERT_TRUE(o.save(file_.string()));

    ExporterOptions r;
    ASSERT_TRUE(r.load(file_.string()));
    EXPECT_TRUE(r.reservedFlag());
    EXPECT_EQ(r.smoothNormals(), 2);
    EXPECT_TRUE(r.runViewerAfterExport());
    EXPECT_EQ(r.viewerPath(), L"/opt/viewer/bin/zymview");
    EXPECT_EQ(r.viewerArgs(), L"-open $FILE$ -fast");
    EXPECT_EQ(r.viewerWorkDir(), L"/tmp/wörk");
    EXPECT_EQ(r.modelScale(), 8);
    // The factor follows from the index: index 8 gives 25.0, while the default index 5 gives 1.0.
    EXPECT_DOUBLE_EQ(r.modelScaleFactor(), 25.0);
    EXPECT_TRUE(r.exportHiddenObjects());
    EXPECT_TRUE(r.errorOnInvalidUserDefs());
    EXPECT_TRUE(r.showExportStat());
    EXPECT_FALSE(r.showNodeInfo());
    EXPECT_EQ(r.exportVersion(), 11);
    EXPECT_FALSE(r.keyTimeFactorOn());
}

// One file per older format version, each with every option away from its
// default where that version holds it.
struct VersionCase {
    // Each field holds the value expected after loading that version. A field the version has no
    // line for must stay at its default.
    const char* text;
    int modelScale;
    bool hidden, userDefErrors, stat, nodeInfo;
    int exportVersion;
};

TEST_F(OptionsFileTest, EveryOlderVersionReadsItsLines)
{
    const VersionCase cases[] = {
        // Before 3: no scale line; a float and a number follow the two 1s.
        {"1\n1\n2\n1 skipped\n/v\n-a\n/w\n1\n1\n0.5\n7\n", 5, false, false, false, true, 10},
        {"2\n1\n2\n1\n/v\n-a\n/w\n1\n1\n0.5\n7\n", 5, false, false, false, true, 10},
        {"3\n1\n2\n1\n/v\n-a\n/w\n1\n1\n0.5\n7\n1:20\n", 7, false, false, false, true, 10},
        {"4\n1\n2\n1\n/v\n-a\n/w\n1\n1\n0.5\n7\n1:20\n1\n", 7, true, false, false, true, 10},
        {"5\n1\n2\n1\n/v\n-a\n/w\n1\n1\n0.5\n7\n1:20\n1\n1\n", 7, true, true, false, true, 10},
        // From 6 on only the number remains.
        {"6\n1\n2\n1\n/v\n-a\n/w\n1\n1\n7\n1:20\n1\n1\n1\n", 7, true, true, false, true, 10},
        {"7\n1\n2\n1\n/v\n-a\n/w\n1\n1\n7\n1:20\n1\n1\n1\n1\n", 7, true, true, true, true, 10},
        {"8\n1\n2\n1\n/v\n-a\n/w\n1\n1\n7\n1:20\n1\n1\n1\n1\n0\n", 7, true, true, true, false, 10},
        {"9\n1\n2\n1\n/v\n-a\n/w\n1\n1\n7\n1:20\n1\n1\n1\n1\n0\n0\n", 7, true, true, true, false, 10},
        // From 10 on nothing sits between the 1s and the scale; 10 has no format line.
        {"10\n1\n2\n1\n/v\n-a\n/w\n1\n1\n1:20\n1\n1\n1\n1\n0\n0\n11\n", 7, true, true, true, false, 10},
        {"11\n1\n2\n1\n/v\n-a\n/w\n1\n1\n1:20\n1\n1\n1\n1\n0\n0\n11\n", 7, true, true, true, false, 11},
        // Windows line ends.
        {"11\r\n1\r\n2\r\n1\r\n/v\r\n-a\r\n/w\r\n1\r\n1\r\n1:20\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n11\r\n", 7, true, true,
         true, false, 11},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Every version shares the first seven lines, so the checks up to the viewer work
        // directory are the same for all cases.
        const ExporterOptions o = load(c.text);
        EXPECT_TRUE(o.reservedFlag());
        EXPECT_EQ(o.smoothNormals(), 2);
        EXPECT_TRUE(o.runViewerAfterExport());
        EXPECT_EQ(o.viewerPath(), L"/v");
        EXPECT_EQ(o.viewerArgs(), L"-a");
        EXPECT_EQ(o.viewerWorkDir(), L"/w");
        EXPECT_EQ(o.modelScale(), c.modelScale);
        EXPECT_EQ(o.exportHiddenObjects(), c.hidden);
        EXPECT_EQ(o.errorOnInvalidUserDefs(), c.userDefErrors);
        EXPECT_EQ(o.showExportStat(), c.stat);
        EXPECT_EQ(o.showNodeInfo(), c.nodeInfo);
        EXPECT_EQ(o.exportVersion(), c.exportVersion);
    }
}

TEST_F(OptionsFileTest, OutOfRangeValuesAndLongLines)
{
    const std::string longPath(300, 'p');
    ExporterOptions o = load("11\n0\n7\n0\n" + longPath + "\n\n\n1\n1\n3:7\n0\n0\n1\n0\n1\n0\n10\n");
    EXPECT_EQ(o.smoothNormals(), 3);
    EXPECT_EQ(ToUTF8(o.viewerPath()), longPath.substr(0, 255));
    EXPECT_EQ(o.modelScale(), 5); // a text outside the table

    // A cut that would split a character keeps the whole characters before it.
    const std::string umlauts = std::string(254, 'a') + "ää";
    o = load("11\n0\n0\n0\n" + umlauts + "\n");
    // 254 a's plus two 2-byte ä make 256 bytes. A cut at 255 would land inside the first ä, so
    // both are dropped.
    EXPECT_EQ(ToUTF8(o.viewerPath()), std::string(254, 'a'));
}

TEST_F(OptionsFileTest, ALineThatDoesNotParseLeavesItAndTheRestAtDefaults)
{
    // Parsing stops at "yes" on the hidden-objects line. Values read before it (reserved flag,
    // scale 7) are kept, and every later option keeps its default, including export version 10.
    const ExporterOptions o = load("11\n1\n2\n1\n/v\n-a\n/w\n1\n1\n1:20\nyes\n1\n1\n1\n0\n0\n11\n");
    EXPECT_TRUE(o.reservedFlag());
    EXPECT_EQ(o.modelScale(), 7);
    EXPECT_FALSE(o.exportHiddenObjects());
    EXPECT_FALSE(o.errorOnInvalidUserDefs());
    EXPECT_TRUE(o.showNodeInfo());
    EXPECT_EQ(o.exportVersion(), 10);

    // A truncated file keeps what it holds.
    const ExporterOptions t = load("11\n1\n3");
    EXPECT_TRUE(t.reservedFlag());
    EXPECT_EQ(t.smoothNormals(), 3);
    EXPECT_FALSE(t.runViewerAfterExport());
}

} // namespace
} // namespace zyexp
