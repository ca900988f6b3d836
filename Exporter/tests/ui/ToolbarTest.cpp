// The toolbar in the host's main window: four buttons in order with their tool
// tips and icons, each doing its job when released.
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "AboutBox.h"
#include "QExportToolbar.h"
#include "QOptionsDlg.h"
#include "QZyToolbar.h"
#include "UiTestSupport.h"
#include "VersionText.h"

namespace zyexp::test {
namespace {

class ToolbarTest : public UiTest {
protected:
    // Takes the singleton utility and starts it; every test here needs a start that keeps the
    // utility and builds a toolbar.
    void SetUp() override
    {
        UiTest::SetUp();
        utility_ = QZyToolbar::instance();
        ASSERT_EQ(utility_->Start(), GUPRESULT_KEEP);
        ASSERT_NE(utility_->toolbar(), nullptr);
    }
    // Stops the utility and then releases it with DeleteThis, the reverse of SetUp, before the
    // base fixture tears down.
    void TearDown() override
    {
        utility_->Stop();
        utility_->DeleteThis();
        UiTest::TearDown();
    }
    // The buttons in toolbar order (as laid out, left to right).
    std::vector<QToolButton*> buttons() const
    {
        // Maps each toolbar action to its widget; actions without a QToolButton are skipped, so
        // the list holds the buttons only.
        std::vector<QToolButton*> in;
        for (QAction* a : utility_->toolbar()->actions())
            if (auto* b = qobject_cast<QToolButton*>(utility_->toolbar()->widgetForAction(a)))
                in.push_back(b);
        return in;
    }
    static void release(QToolButton* b)
    {
        // The buttons act on release, as a click ends.
        b->click();
    }
    QZyToolbar* utility_ = nullptr;
};

TEST_F(ToolbarTest, FourButtonsInOrderWithToolTipsAndIcons)
{
    QToolBar* bar = utility_->toolbar();
    QMainWindow& window = desktop().MainWindow();
    // The toolbar is found in the host's main window by its object name and docks at the top.
    EXPECT_EQ(window.findChild<QToolBar*>("ZyExportToolbar"), bar);
    EXPECT_EQ(bar->windowTitle(), "ZyExportToolbar");
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_NE(qobject_cast<MaxSDK::QmaxToolBar*>(bar), nullptr);

    std::vector<QToolButton*> in = buttons();
    ASSERT_EQ(in.size(), 4u);
    const char* tips[] = {"Export", "Options", "Help", "About"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(in[i]->toolTip(), tips[i]);
        EXPECT_FALSE(in[i]->icon().isNull()) << tips[i] << ": its icon is in the icon folder";
    }
    // Started again, the utility keeps its one toolbar.
    utility_->Start();
    EXPECT_EQ(window.findChildren<QExportToolbar*>().size(), 1);
}

TEST_F(ToolbarTest, MissingIconsLeaveTheButtonsWithTheirNames)
{
    // Stopping first lets the next Start build the buttons again from the changed icon folder.
    utility_->Stop();
    // The test never creates files in "no-icons", so no icon can load.
    host().SetDir(APP_ICONS_DIR, FromUTF8(path("no-icons")));
    utility_->Start();
    std::vector<QToolButton*> in = buttons();
    ASSERT_EQ(in.size(), 4u);
    for (QToolButton* b : in) {
        EXPECT_TRUE(b->icon().isNull());
        // Without an icon a button shows its text, which equals its tool tip.
        EXPECT_EQ(b->text(), b->toolTip());
    }
}

TEST_F(ToolbarTest, WithoutAMainWindowThereIsNoToolbar)
{
    utility_->Stop();
    host().SetQmaxMainWindow(nullptr);
    // With no main window, Start still keeps the utility but builds no toolbar.
    EXPECT_EQ(utility_->Start(), GUPRESULT_KEEP);
    EXPECT_EQ(utility_->toolbar(), nullptr);
    // Restores the main window and starts again, so TearDown meets a started utility as in the
    // other tests.
    host().SetQmaxMainWindow(&desktop().MainWindow());
    utility_->Start();
}

TEST_F(ToolbarTest, ExportWritesTheOpenScenesFile)
{
    INode* box = scene().Box("Hull", Point3(2, 1, 1));
    scene().SetUserProps(box, "mass = 12.5;");
    // The output name comes from the scene file, lowercased: "Tank.max" gives "tank.zym" in the
    // same folder.
    host().SetCurFilePath(FromUTF8(path("Tank.max")));
    release(buttons()[0]);
    EXPECT_EQ(allShownErrors(), "");
    ASSERT_TRUE(std::filesystem::exists(path("tank.zym")));
    zym::Description d = readChecked(path("tank.zym"));
    EXPECT_FALSE(d.nodes.empty());
}

TEST_F(ToolbarTest, OptionsShowsTheDialogModeless)
{
    // Scale index 3 is "20:1" in the dialog's list.
    options().setModelScale(3);
    release(buttons()[1]);
    QOptionsDlg* dlg = utility_->toolbar()->optionsDialog();
    EXPECT_TRUE(dlg->isVisible());
    // Modeless: the release returns while the dialog stays open.
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->findChild<QComboBox*>("modelScale")->currentText(), "20:1");
    // Pressed again, the same dialog.
    release(buttons()[1]);
    EXPECT_EQ(utility_->toolbar()->findChildren<QOptionsDlg*>().size(), 1);
    // Closes the dialog without writing any options.
    dlg->reject();
}

TEST_F(ToolbarTest, HelpOpensThePageInTheHelpFolder)
{
    release(buttons()[2]);
    const std::vector<UiEvent>& shown = host().UI().Events();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, UiEvent::ShellExecuted);
    EXPECT_EQ(shown[0].caption, _M("open"));
    // The page path starts from the help folder that UiTest::SetUp gives the host.
    const std::string page = std::string(ZY_HELP_DIR) + "/zym/zym_plugin_ref.html";
    EXPECT_EQ(shown[0].text, FromUTF8(page));
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << "the page ships in the help folder";
    // A page the shell cannot open gives no message.
    host().UI().SetShellResult(2);
    release(buttons()[2]);
    EXPECT_EQ(host().UI().Events().size(), 2u);
}

TEST_F(ToolbarTest, AboutShowsTheVersionModally)
{
    QString title, text;
    bool modal = false;
    // The box runs its own event loop: read it from there and close it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        modal = box->isModal();
        // Accepting ends the box's event loop, so the release below returns.
        box->accept();
    });
    release(buttons()[3]);
    EXPECT_EQ(title, "ZYMexp");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(text.startsWith(QString("ZYMexp version ") + kLibraryVersionText + ".\n")) << text.toStdString();
    // Two line breaks: the version line and two more lines.
    EXPECT_EQ(text.count('\n'), 2);
    EXPECT_EQ(text, aboutBoxText());
}

} // namespace
} // namespace zyexp::test
