#pragma once
// What the user-interface tests share: the offscreen desktop (one Qt application
// and the host's main window for the whole run), the options file in the test's
// own folder, and the widgets found by object name as a test drives them.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "../ExporterTestSupport.h"
#include "qt/Desktop.h"

namespace zyexp::test {

// The offscreen desktop, opened before the first test and closed after the last.
zyhostqt::Desktop& desktop();

class UiTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The options file of these tests lives in the test's folder.
        host().SetDir(APP_PLUGCFG_DIR, FromUTF8(dir_.string()));
        host().SetDir(APP_ICONS_DIR, FromUTF8(ZY_ICONS_DIR));
        host().SetDir(APP_HELP_DIR, FromUTF8(ZY_HELP_DIR));
    }

    std::string optionsFile() const { return (dir_ / "zymexp.cfg").string(); }
    // The options file's lines (empty when there is no file).
    std::vector<std::string> optionsLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(optionsFile());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The child of that type and object name; fails the test when there is none.
    template <class W> static W* child(QObject& parent, const char* name)
    {
        W* w = parent.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << "no " << name;
        return w;
    }
};

// The 17 lines of the options file for the default options.
inline const std::vector<std::string> kDefaultOptionLines = {"11",  "0", "0", "0", "",  "",  "",  "1", "1",
                                                             "1:1", "0", "0", "1", "0", "1", "0", "10"};

} // namespace zyexp::test
