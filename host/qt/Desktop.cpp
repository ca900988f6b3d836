/*
 * Owns the host's Qt application and main window. A QApplication is created only when none exists
 * yet. The window is registered with the host interface, and the destructor unregisters it first,
 * then destroys the window before the application. Open returns null with a reason when no display
 * is available or the platform shows no windows. OpenOffscreen has no failure path and yields a
 * desktop.
 */
#include "qt/Desktop.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

#include "mem/MemInterface.h"

namespace zyhostqt {

namespace {

// QApplication keeps references to its arguments for its whole life.
int appArgc = 1;
// Kept in static storage because QApplication holds on to argc and argv.
char appName[] = "zyhost";
char* appArgv[] = {appName, nullptr};

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool ShowsNoWindows(const QString& platform) { return platform == "offscreen" || platform == "minimal"; }

} // namespace

bool HasApplication() { return QApplication::instance() != nullptr; }

Desktop::Desktop() = default;

Desktop::~Desktop() {
    // Unregistering first means the interface never hands out a window being destroyed. Widgets
    // must go before the QApplication.
    TheMemInterface().SetQmaxMainWindow(nullptr);
    mainWindow_.reset();
    ownedApp_.reset();
}

std::unique_ptr<Desktop> Desktop::Open(std::string& whyNot) {
    std::unique_ptr<Desktop> desktop(new Desktop);
    if (!HasApplication()) {
        if (!EnvSet("QT_QPA_PLATFORM")) {
            if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
                whyNot = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
                return nullptr;
            }
            // A display that does not answer falls through to the offscreen
            // platform (found below) instead of ending the process. Programs the
            // host starts later do not inherit the choice.
            setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
            desktop->ownedApp_ = std::make_unique<QApplication>(appArgc, appArgv);
            // Restores the unset state once Qt has read the variable.
            unsetenv("QT_QPA_PLATFORM");
        } else {
            desktop->ownedApp_ = std::make_unique<QApplication>(appArgc, appArgv);
        }
    }
    // Also checked when another QApplication already exists.
    if (ShowsNoWindows(QGuiApplication::platformName())) {
        whyNot = "no display: the Qt platform \"" + QGuiApplication::platformName().toStdString() +
                 "\" shows no windows";
        return nullptr;
    }
    desktop->MakeMainWindow();
    return desktop;
}

std::unique_ptr<Desktop> Desktop::OpenOffscreen() {
    std::unique_ptr<Desktop> desktop(new Desktop);
    if (!HasApplication()) {
        // Keeps any platform already chosen; unlike Open, the variable stays set afterwards.
        if (!EnvSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        desktop->ownedApp_ = std::make_unique<QApplication>(appArgc, appArgv);
    }
    desktop->MakeMainWindow();
    return desktop;
}

void Desktop::MakeMainWindow() {
    mainWindow_ = std::make_unique<QMainWindow>();
    mainWindow_->setObjectName("HostMainWindow");
    mainWindow_->setWindowTitle("zyhost");
    TheMemInterface().SetQmaxMainWindow(mainWindow_.get());
}

int Desktop::Run() { return QApplication::exec(); }

} // namespace zyhostqt
