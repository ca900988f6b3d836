// zyhost shows what the exporter puts on the artist's screen: the overlay's
// texts of a selection, and the options dialog only where a desktop exists.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "UiTestSupport.h"
#include "zyhost/Commands.h"

namespace zyexp::test {
namespace {

struct ZyhostRun {
    int status = -1;
    std::string out, err;
};

class ZyhostCommandsTest : public UiTest {
protected:
    // Runs zyhost on the built plug-ins with the test's configuration folder;
    // env is put before the command (env -u NAME ... to take variables away).
    ZyhostRun zyhost(const std::string& args, const std::string& env = "")
    {
        const std::string errFile = path("stderr.txt");
        const std::string command = env + " '" + std::string(ZYHOST_BINARY) + "' --plugins '" + ZYMEXP_PLUGIN_DIR +
                                    "' --config '" + dir_.string() + "' " + args + " 2>'" + errFile + "'";
        ZyhostRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        std::stringstream text;
        text << err.rdbuf();
        run.err = text.str();
        return run;
    }
    std::string sceneFile()
    {
        const std::string file = path("doors.json");
        std::ofstream(file) << R"({"format": "zyhost-scene", "version": 1, "nodes": [
            {"name": "plain"},
            {"name": "door", "userProps": "open = argument(3);\r\nangle = 90;\r\n"}]})";
        return file;
    }
};

TEST_F(ZyhostCommandsTest, OverlayPrintsWhatTheViewportShows)
{
    const std::string expected = "20 150 (1 1 0) Node 'door':\n"
                                 "70 165 (1 1 0) open = argument(3);\n"
                                 "70 180 (1 1 0) angle = 90;\n";
    ZyhostRun all = zyhost("overlay '" + sceneFile() + "'");
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, expected);
    ZyhostRun one = zyhost("overlay '" + sceneFile() + "' --select door --select plain");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, expected);
    // The options file turns the overlay off: one empty line.
    std::ofstream(optionsFile()) << "11\n0\n0\n0\n\n\n\n1\n1\n1:1\n0\n0\n1\n0\n0\n0\n10\n";
    ZyhostRun off = zyhost("overlay '" + sceneFile() + "'");
    EXPECT_EQ(off.out, "20 150 (1 1 0) \n");

    ZyhostRun missing = zyhost("overlay '" + sceneFile() + "' --select nobody");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("doors.json: no node named \"nobody\""), std::string::npos) << missing.err;
}

TEST_F(ZyhostCommandsTest, OptionsWithoutADisplaySaysSo)
{
    struct Case {
        const char* env;
        const char* message;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
         "zyhost: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; the options dialog needs a desktop\n"},
        {"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97",
         "zyhost: no display: the Qt platform \"offscreen\" shows no windows; the options dialog needs a desktop\n"},
        {"env QT_QPA_PLATFORM=offscreen",
         "zyhost: no display: the Qt platform \"offscreen\" shows no windows; the options dialog needs a desktop\n"},
    };
    for (const Case& c : cases) {
        ZyhostRun run = zyhost("options", c.env);
        EXPECT_EQ(run.status, 1) << c.env;
        // Qt may warn about the display before the message.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.env << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(optionsFile()));
    }
}

// The dialog as `zyhost options` shows it on a desktop (here the offscreen one):
// through the loaded plug-in's toolbar, ending when the artist presses OK.
TEST_F(ZyhostCommandsTest, OptionsCommandShowsTheDialogAndOkSaves)
{
    std::ostringstream out, err;
    const zyhost::SessionFolders folders{ZYMEXP_PLUGIN_DIR, dir_.string(), ZY_ICONS_DIR, ZY_HELP_DIR};
    {
        zyhost::Session session(folders, out, err, false);
        const int status = zyhost::ShowOptionsDialog(session, desktop(), [](QDialog& dlg) {
            dlg.findChild<QComboBox*>("modelScale")->setCurrentIndex(0);
            dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(status, 0) << err.str();
    }
    std::vector<std::string> expected = kDefaultOptionLines;
    expected[9] = "100:1";
    EXPECT_EQ(optionsLines(), expected);
    EXPECT_EQ(out.str(), "Options file: " + dir_.string() + "/zymexp.cfg\n");
}

} // namespace
} // namespace zyexp::test
