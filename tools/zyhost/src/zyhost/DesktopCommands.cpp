// The commands that show what the plug-ins put on the artist's screen: the
// exporter's options dialog on a desktop, and the viewport overlay as text.
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <ostream>
#include <vector>

#include "maxsdk/Max.h"
#include "qt/Desktop.h"
#include "zyhost/Commands.h"

namespace zyhost {

namespace {

// The exporter toolbar's button with that tool tip, or null.
QToolButton* ToolbarButton(QMainWindow& window, const QString& toolTip) {
    auto* bar = window.findChild<QToolBar*>("ZyExportToolbar");
    if (!bar) return nullptr;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->toolTip() == toolTip) return b;
    return nullptr;
}

// Every node of the scene below the root, parents first, in scene order.
std::vector<INode*> AllNodes(INode* root) {
    std::vector<INode*> nodes, stack;
    for (int i = root->NumberOfChildren() - 1; i >= 0; --i) stack.push_back(root->GetChildNode(i));
    while (!stack.empty()) {
        INode* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        for (int i = n->NumberOfChildren() - 1; i >= 0; --i) stack.push_back(n->GetChildNode(i));
    }
    return nodes;
}

} // namespace

int RunOptions(Session& session) {
    std::string whyNot;
    std::unique_ptr<zyhostqt::Desktop> desktop = zyhostqt::Desktop::Open(whyNot);
    if (!desktop) {
        session.Fail(whyNot + "; the options dialog needs a desktop");
        return kExitFailed;
    }
    return ShowOptionsDialog(session, *desktop);
}

int ShowOptionsDialog(Session& session, zyhostqt::Desktop& desktop, const std::function<void(QDialog&)>& drive) {
    // The exporter's toolbar utility puts its toolbar into the main window.
    session.Host().StartGlobalUtilityPlugins();
    QToolButton* options = ToolbarButton(desktop.MainWindow(), "Options");
    if (!options) {
        session.Fail("no exporter toolbar: the exporter plug-in is not loaded from " + session.Folders().pluginDir);
        return kExitFailed;
    }
    // As the artist opens it: the toolbar's Options button. The program ends
    // when the dialog closes (OK saves the options file, Cancel leaves it).
    options->click();
    QDialog* dialog = desktop.MainWindow().findChild<QDialog*>("ExplortOptions");
    if (!dialog || !dialog->isVisible()) {
        session.Fail("the exporter did not show its options dialog");
        return kExitFailed;
    }
    QObject::connect(dialog, &QDialog::finished, qApp, &QApplication::quit, Qt::QueuedConnection);
    if (drive) QTimer::singleShot(0, dialog, [dialog, &drive] { drive(*dialog); });
    desktop.Run();
    session.Out() << "Options file: " << session.Folders().configDir << "/zymexp.cfg\n";
    return session.Finish(kExitOk);
}

int RunOverlay(Session& session, const OverlayArgs& args) {
    if (!session.LoadScene(args.scene)) return kExitFailed;
    MemInterface& host = session.Host();
    std::vector<INode*> nodes;
    if (args.select.empty()) nodes = AllNodes(host.GetRootNode());
    for (const std::string& name : args.select) {
        INode* node = host.GetINodeByName(FromUTF8(name).c_str());
        if (!node) {
            session.Fail(args.scene + ": no node named \"" + name + "\"");
            return kExitFailed;
        }
        nodes.push_back(node);
    }
    host.ClearNodeSelection(FALSE);
    for (INode* node : nodes) host.SelectNode(node, 0);
    host.RedrawViews(host.GetTime());
    for (const ViewportText& t : host.ViewportTexts())
        session.Out() << t.pos.x << ' ' << t.pos.y << " (" << t.color.x << ' ' << t.color.y << ' ' << t.color.z
                      << ") " << ToUTF8(t.text) << '\n';
    return session.Finish(kExitOk);
}

} // namespace zyhost
