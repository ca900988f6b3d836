// The host's Qt pieces: the desktop refuses to open without a display (instead of
// Qt ending the process), the main window is what the interface answers while
// the desktop is open, and the toolbar base class docks there under its name.
#include <gtest/gtest.h>

#include <QMainWindow>

#include <cstdlib>

#include "maxsdk/Qt/QmaxToolBar.h"
#include "mem/MemInterface.h"
#include "qt/Desktop.h"

namespace {

// One process, one QApplication: the cases run in this order.
TEST(QtHost, DesktopOpensOnlyWhereWindowsCanBeShown) {
    ASSERT_FALSE(zyhostqt::HasApplication());
    std::string why;
    // A display that does not answer: Qt falls back to a platform that shows nothing.
    unsetenv("QT_QPA_PLATFORM");
    setenv("DISPLAY", ":97", 1);
    EXPECT_EQ(zyhostqt::Desktop::Open(why), nullptr);
    EXPECT_EQ(why, "no display: the Qt platform \"offscreen\" shows no windows");
    EXPECT_FALSE(zyhostqt::HasApplication());

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(zyhostqt::Desktop::Open(why), nullptr);
    EXPECT_EQ(why, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    EXPECT_FALSE(zyhostqt::HasApplication()) << "nothing of Qt started without a display";
    EXPECT_EQ(TheMemInterface().GetQmaxMainWindow(), nullptr);

    // The offscreen desktop of tests and renderers.
    auto offscreen = zyhostqt::Desktop::OpenOffscreen();
    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(TheMemInterface().GetQmaxMainWindow(), &offscreen->MainWindow());

    // A platform that shows nothing is no desktop.
    why.clear();
    EXPECT_EQ(zyhostqt::Desktop::Open(why), nullptr);
    EXPECT_EQ(why, "no display: the Qt platform \"offscreen\" shows no windows");

    auto* bar = new MaxSDK::QmaxToolBar("SomeToolbar", "Some tools");
    offscreen->MainWindow().addToolBar(Qt::TopToolBarArea, bar);
    EXPECT_EQ(offscreen->MainWindow().findChild<QToolBar*>("SomeToolbar"), bar);
    EXPECT_EQ(bar->windowTitle(), QString("Some tools"));
    EXPECT_EQ(offscreen->MainWindow().toolBarArea(bar), Qt::TopToolBarArea);

    offscreen.reset();
    EXPECT_EQ(TheMemInterface().GetQmaxMainWindow(), nullptr);
}

} // namespace
