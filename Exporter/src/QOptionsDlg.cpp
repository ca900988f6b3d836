/*
 * Builds the options dialog and moves values between its controls and the process-wide
 * ExporterOptions. The constructor stacks five group boxes and the OK/Cancel box in one vertical
 * layout. showEvent reloads the controls on every showing, so Cancel only closes and the next
 * showing drops the edits; accept stores the controls, saves the file and refreshes the overlay.
 * The version combo maps to its option through item data, the smoothing and scale combos through
 * their item index.
 */
#include "QOptionsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

#include "ExporterOptions.h"
#include "NodeInfoOverlay.h"
#include "maxsdk/Max.h"

namespace {

// Format versions offered, in item order; an item's data is its version.
struct VersionItem {
    const char* text;
    int version;
};
// The version travels as item data, so the stored value does not depend on item position;
// loadFromOptions finds the item by this data.
constexpr VersionItem kVersionItems[] = {{"10 (recomended)", 10}, {"11 (devs only)", 11}};
// The item index is the stored smoothing value (Off is 0, On is 1, and so on), so reordering these
// items changes what stored values mean.
constexpr const char* kSmoothingItems[] = {"Off", "On", "Marked, def. Off", "Marked, def. On"};

// A new widget of that object name (the name the tests and style sheets use).
template <class W, class... Args> W* named(const char* name, Args&&... args)
{
    // Callers pass the parent among the arguments, so Qt's parent ownership deletes the widget
    // with its group box or dialog.
    auto* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

// Group box contents sit close together: the dialog keeps the host's compact
// height of 313 pixels.
template <class L> L* tight(L* layout)
{
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    return layout;
}

QString toQt(const MSTR& text)
{
    return QString::fromStdWString(text);
}
MSTR fromQt(const QString& text)
{
    return text.toStdWString();
}

} // namespace

QOptionsDlg::QOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ExplortOptions");
    setWindowTitle("Dialog");
    resize(423, 313);
    // The maximum height equals the height given to resize: the dialog can grow wider but never
    // taller.
    setMaximumHeight(313);
    // The host's compact dialog text (11 pixels) whatever the desktop's default,
    // group titles on the frame line as in the host's own dialogs, and boxes and
    // edits one text line high: five groups fit the fixed height on every style.
    setStyleSheet("QWidget { font-size: 11px; }"
                  "QGroupBox { margin-top: 6px; padding-top: 2px; border: 1px solid palette(mid);"
                  " border-radius: 3px; }"
                  "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                  " left: 8px; padding: 0px 3px; }"
                  "QComboBox, QLineEdit, QPushButton { max-height: 18px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);

    QGroupBox* general = named<QGroupBox>("generalGroup", "General", this);
    auto* generalLayout = tight(new QHBoxLayout(general));
    generalLayout->addWidget(named<QLabel>("exportVersionLabel", "Format version to export:", general));
    exportVersion_ = named<QComboBox>("exportVersion", general);
    for (const VersionItem& item : kVersionItems)
        exportVersion_->addItem(item.text, item.version);
    generalLayout->addWidget(exportVersion_, 1);
    layout->addWidget(general);

    QGroupBox* normals = named<QGroupBox>("normalsGroup", "Normals", this);
    auto* normalsLayout = tight(new QHBoxLayout(normals));
    QLabel* smoothLabel = named<QLabel>("smoothNormalsLabel", "Smooth normals:", normals);
    smoothLabel->setMinimumWidth(129);
    normalsLayout->addWidget(smoothLabel);
    smoothNormals_ = named<QComboBox>("smoothNormals", normals);
    for (const char* item : kSmoothingItems)
        smoothNormals_->addItem(item);
    normalsLayout->addWidget(smoothNormals_, 1);
    layout->addWidget(normals);

    QGroupBox* misc = named<QGroupBox>("miscGroup", "Misc", this);
    auto* miscLayout = tight(new QGridLayout(misc));
    exportHiddenObjects_ = named<QCheckBox>("exportHiddenObjects", "Export hidden objects", misc);
    errorOnInvalidUserDefs_ = named<QCheckBox>("errorOnInvalidUserDefs", "Error on invalid user defines", misc);
    modelScale_ = named<QComboBox>("modelScale", misc);
    for (const zyexp::ModelScale& scale : zyexp::kModelScales)
        modelScale_->addItem(scale.text);
    miscLayout->addWidget(exportHiddenObjects_, 0, 0);
    // The invalid-defines box spans columns 1 and 2, and column 2 takes the spare width, so the
    // scale combo in column 1 stays at its natural width.
    miscLayout->addWidget(errorOnInvalidUserDefs_, 0, 1, 1, 2);
    miscLayout->addWidget(named<QLabel>("modelScaleLabel", "Model scale:", misc), 1, 0);
    miscLayout->addWidget(modelScale_, 1, 1);
    miscLayout->setColumnStretch(2, 1);
    layout->addWidget(misc);

    QGroupBox* view = named<QGroupBox>("viewGroup", "View", this);
    auto* viewLayout = tight(new QHBoxLayout(view));
    showNodeInfo_ = named<QCheckBox>("showNodeInfo", "Show node info.", view);
    showExportStat_ = named<QCheckBox>("showExportStat", "Show export stat.", view);
    viewLayout->addWidget(showNodeInfo_);
    viewLayout->addWidget(showExportStat_);
    viewLayout->addStretch(1);
    layout->addWidget(view);

    QGroupBox* viewer = named<QGroupBox>("viewerGroup", "External viewer", this);
    auto* viewerLayout = tight(new QVBoxLayout(viewer));
    runViewerAfterExport_ = named<QCheckBox>("runViewerAfterExport", "Run external viewer after export", viewer);
    viewerLayout->addWidget(runViewerAfterExport_);
    auto* viewerForm = new QFormLayout;
    viewerForm->setContentsMargins(0, 0, 0, 0);
    viewerForm->setVerticalSpacing(2);
    viewerPath_ = named<QLineEdit>("viewerPath", viewer);
    viewerArgs_ = named<QLineEdit>("viewerArgs", viewer);
    viewerWorkDir_ = named<QLineEdit>("viewerWorkDir", viewer);
    // Each tuple is one form row, top to bottom: the label's object name, its text and the edit it
    // is the buddy of.
    for (auto [name, text, edit] : {std::tuple{"viewerPathLabel", "Executable (abs. path):", viewerPath_},
                                    std::tuple{"viewerArgsLabel", "Arguments:", viewerArgs_},
                                    std::tuple{"viewerWorkDirLabel", "Work directory:", viewerWorkDir_}}) {
        QLabel* l = named<QLabel>(name, text, viewer);
        l->setBuddy(edit);
        viewerForm->addRow(l, edit);
    }
    viewerLayout->addLayout(viewerForm);
    layout->addWidget(viewer);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    // OK reaches the overridden accept, which stores and saves; Cancel only rejects.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void QOptionsDlg::showEvent(QShowEvent* event)
{
    // Loading before the base event fills the controls before the dialog is painted, and reloading
    // on each showing discards edits left by Cancel.
    loadFromOptions();
    QDialog::showEvent(event);
}

void QOptionsDlg::loadFromOptions()
{
    const zyexp::ExporterOptions& o = zyexp::options();
    // An options version not among the items, say 12, gives no match, so the combo shows no
    // version rather than a wrong one.
    exportVersion_->setCurrentIndex(exportVersion_->findData(o.exportVersion())); // -1: none selected
    smoothNormals_->setCurrentIndex(o.smoothNormals());
    modelScale_->setCurrentIndex(o.modelScale());
    exportHiddenObjects_->setChecked(o.exportHiddenObjects());
    errorOnInvalidUserDefs_->setChecked(o.errorOnInvalidUserDefs());
    showNodeInfo_->setChecked(o.showNodeInfo());
    showExportStat_->setChecked(o.showExportStat());
    runViewerAfterExport_->setChecked(o.runViewerAfterExport());
    viewerPath_->setText(toQt(o.viewerPath()));
    viewerArgs_->setText(toQt(o.viewerArgs()));
    viewerWorkDir_->setText(toQt(o.viewerWorkDir()));
}

void QOptionsDlg::storeToOptions() const
{
    zyexp::ExporterOptions& o = zyexp::options();
    // Nothing selected keeps the version the options had.
    if (exportVersion_->currentIndex() >= 0)
        o.setExportVersion(exportVersion_->currentData().toInt());
    // As for the version, index -1 in the smoothing or scale combo leaves that option as it was.
    if (smoothNormals_->currentIndex() >= 0)
        o.setSmoothNormals(smoothNormals_->currentIndex());
    if (modelScale_->currentIndex() >= 0)
        o.setModelScale(modelScale_->currentIndex());
    // Check boxes and edits always write back; edit text passes through the wide-string conversion
    // unchanged.
    o.setExportHiddenObjects(exportHiddenObjects_->isChecked());
    o.setErrorOnInvalidUserDefs(errorOnInvalidUserDefs_->isChecked());
    o.setShowNodeInfo(showNodeInfo_->isChecked());
    o.setShowExportStat(showExportStat_->isChecked());
    o.setRunViewerAfterExport(runViewerAfterExport_->isChecked());
    o.setViewerPath(fromQt(viewerPath_->text()));
    o.setViewerArgs(fromQt(viewerArgs_->text()));
    o.setViewerWorkDir(fromQt(viewerWorkDir_->text()));
}

void QOptionsDlg::accept()
{
    // The base accept runs first, so anything connected to accepted or finished sees the options
    // before these stores.
    QDialog::accept();
    storeToOptions();
    // A file that cannot be written leaves the options changed for this session.
    zyexp::options().save(zyexp::optionsFilePath());
    // The viewports show the refreshed overlay now rather than at the next redraw.
    if (Interface* host = GetCOREInterface()) {
        zyexp::nodeInfoOverlay().refresh(host);
        host->RedrawViews(host->GetTime());
    }
}
