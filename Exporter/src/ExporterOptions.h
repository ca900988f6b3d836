#pragma once
// The exporter's process-wide options: format version, normal smoothing, model
// scale, hidden objects, user-text errors, the windows shown after an export and
// the external viewer. Loaded from "zymexp.cfg" in the plug-in configuration
// directory on first use (options()), saved there when the options dialog is
// accepted.
//
// The file is a list of lines (format version 11 writes 17). Older versions
// lack the later lines and carry one or two values that were dropped since;
// load() reads every version from 1 on. A line that does not parse leaves its
// option and all later ones at their defaults.
#include <array>
#include <string>

#include "maxsdk/Strings.h"

namespace zyexp {

// The model scale table: index -> (text in the file and the dialog, factor).
struct ModelScale {
    const char* text;
    double factor;
};
inline constexpr std::array<ModelScale, 11> kModelScales = {{
    {"100:1", 0.01}, {"50:1", 0.02}, {"25:1", 0.04}, {"20:1", 0.05}, {"10:1", 0.1}, {"1:1", 1.0},
    {"1:10", 10.0},  {"1:20", 20.0}, {"1:25", 25.0}, {"1:50", 50.0}, {"1:100", 100.0},
}};
inline constexpr int kDefaultModelScale = 5;

// The factor of a scale index; indices outside the table give the default 1.
double modelScaleFactor(int index) noexcept;
// The index of a scale text, or the default index when the text is not in the table.
int modelScaleIndex(const std::string& text) noexcept;

// The format version written by save().
inline constexpr int kOptionsFileVersion = 11;
// The file name inside the plug-in configuration directory.
inline constexpr char kOptionsFileName[] = "/zymexp.cfg";

class ExporterOptions {
public:
    // Reads a file of any format version; false (nothing changed) when it cannot
    // be opened. Options the file's version does not hold keep their defaults.
    bool load(const std::string& path);
    // Writes the 17 lines of the current version; false when the file cannot be created.
    bool save(const std::string& path) const;
    // Every option back to its default (the key-time factor too).
    void resetToDefaults();

    bool reservedFlag() const noexcept { return reservedFlag_; }
    void setReservedFlag(bool on) noexcept { reservedFlag_ = on; }
    // Normal smoothing mode: 0 Off, 1 On, 2 Marked (default off), 3 Marked (default on).
    int smoothNormals() const noexcept { return smoothNormals_; }
    void setSmoothNormals(int mode) noexcept;
    bool runViewerAfterExport() const noexcept { return runViewerAfterExport_; }
    void setRunViewerAfterExport(bool on) noexcept { runViewerAfterExport_ = on; }
    const MSTR& viewerPath() const noexcept { return viewerPath_; }
    void setViewerPath(MSTR path) { viewerPath_ = std::move(path); }
    // "$FILE$" stands for the output path.
    const MSTR& viewerArgs() const noexcept { return viewerArgs_; }
    void setViewerArgs(MSTR args) { viewerArgs_ = std::move(args); }
    const MSTR& viewerWorkDir() const noexcept { return viewerWorkDir_; }
    void setViewerWorkDir(MSTR dir) { viewerWorkDir_ = std::move(dir); }
    // Index into kModelScales.
    int modelScale() const noexcept { return modelScale_; }
    void setModelScale(int index) noexcept;
    double modelScaleFactor() const noexcept { return zyexp::modelScaleFactor(modelScale_); }
    bool exportHiddenObjects() const noexcept { return exportHiddenObjects_; }
    void setExportHiddenObjects(bool on) noexcept { exportHiddenObjects_ = on; }
    bool errorOnInvalidUserDefs() const noexcept { return errorOnInvalidUserDefs_; }
    void setErrorOnInvalidUserDefs(bool on) noexcept { errorOnInvalidUserDefs_ = on; }
    bool showExportStat() const noexcept { return showExportStat_; }
    void setShowExportStat(bool on) noexcept { showExportStat_ = on; }
    bool showNodeInfo() const noexcept { return showNodeInfo_; }
    void setShowNodeInfo(bool on) noexcept { showNodeInfo_ = on; }
    // ZYM format version to write: 10 or 11.
    int exportVersion() const noexcept { return exportVersion_; }
    void setExportVersion(int version) noexcept { exportVersion_ = version; }

    // Set by a bounding-box helper during an export (argument key times are
    // multiplied by the factor); neither saved nor shown.
    bool keyTimeFactorOn() const noexcept { return keyTimeFactorOn_; }
    double keyTimeFactor() const noexcept { return keyTimeFactor_; }
    void setKeyTimeFactor(bool on, double factor) noexcept
    {
        keyTimeFactorOn_ = on;
        keyTimeFactor_ = factor;
    }

private:
    bool reservedFlag_ = false;
    int smoothNormals_ = 0;
    bool runViewerAfterExport_ = false;
    MSTR viewerPath_;
    MSTR viewerArgs_;
    MSTR viewerWorkDir_;
    int modelScale_ = kDefaultModelScale;
    bool exportHiddenObjects_ = false;
    bool errorOnInvalidUserDefs_ = false;
    bool showExportStat_ = false;
    bool showNodeInfo_ = true;
    int exportVersion_ = 10;
    bool keyTimeFactorOn_ = false;
    double keyTimeFactor_ = 1.0;
};

// The host's plug-in configuration directory as UTF-8 (empty without a host).
std::string pluginConfigDirectory();
// pluginConfigDirectory() + "/zymexp.cfg".
std::string optionsFilePath();

// The process-wide options, created and loaded from optionsFilePath() on the
// first call.
ExporterOptions& options();

} // namespace zyexp
