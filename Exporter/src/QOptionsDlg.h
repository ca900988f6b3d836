#pragma once
// The exporter's options dialog: one control per option, named like the option
// (exportVersion, smoothNormals, exportHiddenObjects, ...). Every time it is
// shown the controls take the process-wide options; OK stores the controls back,
// saves the options file and refreshes the node information overlay; Cancel
// changes nothing. The toolbar owns one and shows it modeless.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class QOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit QOptionsDlg(QWidget* parent = nullptr);

    // The options take the controls' values, are saved to the options file and
    // the overlay is refreshed; then the dialog closes.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls show the process-wide options.
    void loadFromOptions();
    // The process-wide options take the controls' values.
    void storeToOptions() const;

    QComboBox* exportVersion_ = nullptr;
    QComboBox* smoothNormals_ = nullptr;
    QCheckBox* exportHiddenObjects_ = nullptr;
    QCheckBox* errorOnInvalidUserDefs_ = nullptr;
    QComboBox* modelScale_ = nullptr;
    QCheckBox* showNodeInfo_ = nullptr;
    QCheckBox* showExportStat_ = nullptr;
    QCheckBox* runViewerAfterExport_ = nullptr;
    QLineEdit* viewerPath_ = nullptr;
    QLineEdit* viewerArgs_ = nullptr;
    QLineEdit* viewerWorkDir_ = nullptr;
};
