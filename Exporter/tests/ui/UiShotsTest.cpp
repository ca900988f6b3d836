// Renders the options dialog and the toolbar offscreen to PNG images, the
// pictures shown in the exporter's README. With ZYMEXP_UI_SHOTS=FOLDER set the
// images are written there (the README's copies); otherwise beside the test.
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QToolBar>

#include <cstdlib>

#include "QExportToolbar.h"
#include "QOptionsDlg.h"
#include "QZyToolbar.h"
#include "UiTestSupport.h"

namespace zyexp::test {
namespace {

QString shotsFolder()
{
    const char* folder = std::getenv("ZYMEXP_UI_SHOTS");
    return folder && *folder ? QString(folder) : QString(ZY_TEST_BINARY_DIR);
}

// Distinct colours of an image: a blank or failed rendering has one or two.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

class UiShots : public UiTest {};

TEST_F(UiShots, OptionsDialogAndToolbarRenderToPng)
{
    QOptionsDlg dlg;
    dlg.show();
    const QImage dialog = dlg.grab().toImage();
    dlg.hide();
    EXPECT_EQ(dialog.size(), QSize(423, 313));
    EXPECT_GT(colourCount(dialog), 16) << "text and frames were drawn";
    const QString dialogFile = shotsFolder() + "/options-dialog.png";
    EXPECT_TRUE(dialog.save(dialogFile, "PNG")) << dialogFile.toStdString();

    QZyToolbar* utility = QZyToolbar::instance();
    utility->Start();
    QExportToolbar* bar = utility->toolbar();
    ASSERT_NE(bar, nullptr);
    bar->adjustSize();
    const QImage toolbar = bar->grab().toImage();
    utility->Stop();
    utility->DeleteThis();
    EXPECT_GE(toolbar.width(), 4 * 24) << "four buttons side by side";
    EXPECT_GT(colourCount(toolbar), 16) << "the icons were drawn";
    const QString toolbarFile = shotsFolder() + "/toolbar.png";
    EXPECT_TRUE(toolbar.save(toolbarFile, "PNG")) << toolbarFile.toStdString();
}

} // namespace
} // namespace zyexp::test
