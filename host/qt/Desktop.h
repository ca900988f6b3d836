#pragma once
// The host's desktop user interface: the Qt application and the host's main
// window (what Interface::GetQmaxMainWindow answers while it is open). A program
// that shows windows opens it once; without a display it says why instead of
// letting Qt abort the process.
#include <memory>
#include <string>

#include "maxsdk/HostExport.h"

class QApplication;
class QMainWindow;

namespace zyhostqt {

class ZYHOST_API Desktop {
public:
    // The desktop, or null with the reason in whyNot when no display can show
    // windows (no DISPLAY nor WAYLAND_DISPLAY, a display that does not answer, or
    // a Qt platform that shows nothing such as "offscreen").
    static std::unique_ptr<Desktop> Open(std::string& whyNot);
    // The desktop of a test or a renderer that draws without a display: Qt's
    // offscreen platform unless QT_QPA_PLATFORM names another.
    static std::unique_ptr<Desktop> OpenOffscreen();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    QMainWindow& MainWindow() { return *mainWindow_; }
    // Runs the event loop until QApplication::quit or exit.
    int Run();

private:
    Desktop();
    void MakeMainWindow();
    std::unique_ptr<QApplication> ownedApp_;
    std::unique_ptr<QMainWindow> mainWindow_;
};

// True when the process already has a QApplication (a desktop or a test's own).
ZYHOST_API bool HasApplication();

} // namespace zyhostqt
