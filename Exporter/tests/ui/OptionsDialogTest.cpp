// The options dialog: its controls as the artist sees them, loading on show,
// OK writing exactly the changed option's line, Cancel writing nothing, and the
// overlay following an accepted dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "NodeInfoOverlay.h"
#include "QOptionsDlg.h"
#include "UiTestSupport.h"

namespace zyexp::test {
namespace {

// Returns a combo box's item texts in order; a null box gives an empty list instead of a crash.
QStringList itemsOf(QComboBox* box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Each test gets a fresh dialog from the fixture; pressOk and pressCancel click the button box's
// standard buttons, the way the artist closes the dialog.
class OptionsDialogTest : public UiTest {
protected:
    void pressOk() { dlg_.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
    void pressCancel() { dlg_.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }
    QOptionsDlg dlg_;
};

TEST_F(OptionsDialogTest, ControlsAreLaidOutByNameWithTheirTextsAndItems)
{
    EXPECT_EQ(dlg_.objectName(), "ExplortOptions");
    EXPECT_EQ(dlg_.windowTitle(), "Dialog");
    EXPECT_EQ(dlg_.size(), QSize(423, 313));
    EXPECT_EQ(dlg_.maximumHeight(), 313);
    auto* layout = qobject_cast<QVBoxLayout*>(dlg_.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 5);
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));

    // The group boxes in order, then the button box.
    QStringList titles;
    // Only group boxes add a title, so the button box and any other items in the top layout are
    // skipped.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* group = qobject_cast<QGroupBox*>(layout->itemAt(i)->widget()))
            titles << group->title();
    EXPECT_EQ(titles, QStringList({"General", "Normals", "Misc", "View", "External viewer"}));
    // The last item of the top layout must be the button box.
    auto* buttons = qobject_cast<QDialogButtonBox*>(layout->itemAt(layout->count() - 1)->widget());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->orientation(), Qt::Horizontal);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // Each combo is checked against its exact item list and against the title of the group box
    // that is its parent widget.
    struct Combo {
        const char* name;
        const char* group;
        QStringList items;
    } combos[] = {
        {"exportVersion", "General", {"10 (recomended)", "11 (devs only)"}},
        {"smoothNormals", "Normals", {"Off", "On", "Marked, def. Off", "Marked, def. On"}},
        {"modelScale",
         "Misc",
         {"100:1", "50:1", "25:1", "20:1", "10:1", "1:1", "1:10", "1:20", "1:25", "1:50", "1:100"}},
    };
    for (const Combo& c : combos) {
        auto* box = child<QComboBox>(dlg_, c.name);
        EXPECT_EQ(itemsOf(box), c.items) << c.name;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(qobject_cast<QGroupBox*>(box->parentWidget())->title(), c.group) << c.name;
    }
    struct Check {
        const char* name;
        const char* text;
        const char* group;
    } checks[] = {
        {"exportHiddenObjects", "Export hidden objects", "Misc"},
        {"errorOnInvalidUserDefs", "Error on invalid user defines", "Misc"},
        {"showNodeInfo", "Show node info.", "View"},
        {"showExportStat", "Show export stat.", "View"},
        {"runViewerAfterExport", "Run external viewer after export", "External viewer"},
    };
    for (const Check& c : checks) {
        auto* box = child<QCheckBox>(dlg_, c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(qobject_cast<QGroupBox*>(box->parentWidget())->title(), c.group) << c.name;
    }
    for (const char* name : {"viewerPath", "viewerArgs", "viewerWorkDir"})
        EXPECT_NE(dlg_.findChild<QLineEdit*>(name), nullptr) << name;

    // Every label, in the order of the layout.
    QStringList labels;
    // findChildren returns the labels in creation order, which the expected list gives as the
    // order of the layout.
    for (QLabel* l : dlg_.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, QStringList({"Format version to export:", "Smooth normals:", "Model scale:",
                                   "Executable (abs. path):", "Arguments:", "Work directory:"}));
    EXPECT_EQ(child<QLabel>(dlg_, "modelScaleLabel")->text(), "Model scale:");
    EXPECT_EQ(child<QLabel>(dlg_, "smoothNormalsLabel")->minimumWidth(), 129);
    // Each viewer label stands beside its line edit.
    auto* viewerPath = child<QLineEdit>(dlg_, "viewerPath");
    // The buddy link ties the label to the line edit found just above.
    EXPECT_EQ(child<QLabel>(dlg_, "viewerPathLabel")->buddy(), viewerPath);
}

TEST_F(OptionsDialogTest, ShowingLoadsTheOptions)
{
    ExporterOptions& o = options();
    o.setSmoothNormals(2);
    // The model scale is stored as the combo index: 9 selects item 9, "1:50", and version 11
    // selects index 1.
    o.setModelScale(9);
    o.setErrorOnInvalidUserDefs(true);
    o.setShowNodeInfo(false);
    o.setViewerArgs(_M("-open $FILE$ ünï"));
    o.setExportVersion(11);
    // Showing the dialog is what loads the options into the controls.
    dlg_.show();
    EXPECT_EQ(child<QComboBox>(dlg_, "exportVersion")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>(dlg_, "smoothNormals")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(dlg_, "modelScale")->currentText(), "1:50");
    EXPECT_TRUE(child<QCheckBox>(dlg_, "errorOnInvalidUserDefs")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg_, "exportHiddenObjects")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dlg_, "showNodeInfo")->isChecked());
    EXPECT_EQ(child<QLineEdit>(dlg_, "viewerArgs")->text(), QString::fromUtf8("-open $FILE$ ünï"));
    dlg_.hide();

    // Shown again, the controls follow options changed meanwhile; a version
    // without an item selects none.
    o.setExportVersion(12);
    // Scale 0 selects the first item, "100:1"; version 12 matches no item, so the index is -1.
    o.setModelScale(0);
    dlg_.show();
    EXPECT_EQ(child<QComboBox>(dlg_, "exportVersion")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(dlg_, "modelScale")->currentText(), "100:1");
    pressOk();
    // With no version item selected, OK leaves the stored version at 12.
    EXPECT_EQ(options().exportVersion(), 12) << "nothing selected keeps the version";
}

TEST_F(OptionsDialogTest, OkWritesTheChangedOptionsLine)
{
    struct Case {
        const char* what;
        std::function<void(QOptionsDlg&)> change;
        std::size_t line; // index into the file's lines
        std::string value;
    } cases[] = {
        {"format version", [](QOptionsDlg& d) { d.findChild<QComboBox*>("exportVersion")->setCurrentIndex(1); }, 16,
         "11"},
        {"smoothing", [](QOptionsDlg& d) { d.findChild<QComboBox*>("smoothNormals")->setCurrentIndex(3); }, 2, "3"},
        {"viewer on", [](QOptionsDlg& d) { d.findChild<QCheckBox*>("runViewerAfterExport")->click(); }, 3, "1"},
        {"viewer path", [](QOptionsDlg& d) { d.findChild<QLineEdit*>("viewerPath")->setText("/opt/zv/bin/zv"); }, 4,
         "/opt/zv/bin/zv"},
        {"viewer arguments",
         [](QOptionsDlg& d) { d.findChild<QLineEdit*>("viewerArgs")->setText(QString::fromUtf8("-m $FILE$ ü")); }, 5,
         "-m $FILE$ ü"},
        {"viewer folder", [](QOptionsDlg& d) { d.findChild<QLineEdit*>("viewerWorkDir")->setText("/tmp/zv"); }, 6,
         "/tmp/zv"},
        {"scale", [](QOptionsDlg& d) { d.findChild<QComboBox*>("modelScale")->setCurrentIndex(10); }, 9, "1:100"},
        {"hidden", [](QOptionsDlg& d) { d.findChild<QCheckBox*>("exportHiddenObjects")->click(); }, 10, "1"},
        {"user text errors", [](QOptionsDlg& d) { d.findChild<QCheckBox*>("errorOnInvalidUserDefs")->click(); }, 11,
         "1"},
        {"statistics", [](QOptionsDlg& d) { d.findChild<QCheckBox*>("showExportStat")->click(); }, 13, "1"},
        {"node info", [](QOptionsDlg& d) { d.findChild<QCheckBox*>("showNodeInfo")->click(); }, 14, "0"},
    };
    // Each case starts from default options and no file, so the file OK writes differs from the
    // defaults in exactly one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options().resetToDefaults();
        std::filesystem::remove(optionsFile());
        dlg_.show();
        c.change(dlg_);
        pressOk();
        EXPECT_FALSE(dlg_.isVisible());
        std::vector<std::string> expected = kDefaultOptionLines;
        expected[c.line] = c.value;
        EXPECT_EQ(optionsLines(), expected);
        // The file loads back to the same options (saved again, the same lines).
        ExporterOptions reread;
        // Loading the written file and saving it elsewhere must reproduce the same lines, so
        // nothing is lost between save and load.
        ASSERT_TRUE(reread.load(optionsFile()));
        ASSERT_TRUE(reread.save(path("again.cfg")));
        std::ifstream again(path("again.cfg"));
        std::vector<std::string> againLines;
        for (std::string line; std::getline(again, line);)
            againLines.push_back(line);
        EXPECT_EQ(againLines, expected);
    }
}

TEST_F(OptionsDialogTest, CancelWritesNothingAndChangesNothing)
{
    dlg_.show();
    // Index 0 is "100:1", away from the default index 5, "1:1"; the checkbox and path are changed
    // too.
    dlg_.findChild<QComboBox*>("modelScale")->setCurrentIndex(0);
    dlg_.findChild<QCheckBox*>("exportHiddenObjects")->click();
    dlg_.findChild<QLineEdit*>("viewerPath")->setText("/usr/bin/zv");
    pressCancel();
    EXPECT_FALSE(dlg_.isVisible());
    // Cancel creates no options file at all.
    EXPECT_FALSE(std::filesystem::exists(optionsFile()));
    EXPECT_EQ(options().modelScale(), 5);
    EXPECT_FALSE(options().exportHiddenObjects());
    EXPECT_TRUE(options().viewerPath().empty());
    // Shown again, the controls show the options, not the abandoned edits.
    dlg_.show();
    // Index 5 again: the abandoned index 0 is gone once the dialog reloads the options.
    EXPECT_EQ(dlg_.findChild<QComboBox*>("modelScale")->currentIndex(), 5);
    EXPECT_TRUE(dlg_.findChild<QLineEdit*>("viewerPath")->text().isEmpty());
    dlg_.hide();
}

TEST_F(OptionsDialogTest, OkRefreshesTheOverlay)
{
    INode* door = scene().Box("door");
    scene().SetUserProps(door, "open = argument(3);");
    host().SelectNode(door);
    nodeInfoOverlay().refresh(&host());
    // Two lines: the node header and the door's one property line.
    ASSERT_EQ(nodeInfoOverlay().lines().size(), 2u);

    dlg_.show();
    dlg_.findChild<QCheckBox*>("showNodeInfo")->click();
    pressOk();
    // Off: the single empty line, drawn right away.
    ASSERT_EQ(nodeInfoOverlay().lines().size(), 1u);
    EXPECT_EQ(nodeInfoOverlay().lines()[0].text, MSTR());
    ASSERT_EQ(host().ViewportTexts().size(), 1u);
    EXPECT_EQ(host().ViewportTexts()[0].text, MSTR());

    dlg_.show();
    // A second click turns node info back on.
    dlg_.findChild<QCheckBox*>("showNodeInfo")->click();
    pressOk();
    ASSERT_EQ(host().ViewportTexts().size(), 2u);
    // Index 1 is the property line; index 0 holds the node header.
    EXPECT_EQ(host().ViewportTexts()[1].text, _M("open = argument(3);"));
}

} // namespace
} // namespace zyexp::test
