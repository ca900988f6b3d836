#pragma once
// The exporter's process-wide options (loaded from "zymexp.cfg" in the plug-in
// configuration directory on first use).
namespace zyexp {

class ExporterOptions {
public:
    // Normal smoothing mode: 0 Off, 1 On, 2 Marked (default off), 3 Marked (default on).
    int smoothNormals() const noexcept { return smoothNormals_; }
    void setSmoothNormals(int mode) noexcept { smoothNormals_ = mode; }
    bool errorOnInvalidUserDefs() const noexcept { return errorOnInvalidUserDefs_; }
    void setErrorOnInvalidUserDefs(bool on) noexcept { errorOnInvalidUserDefs_ = on; }

private:
    int smoothNormals_ = 0;
    bool errorOnInvalidUserDefs_ = false;
};

} // namespace zyexp
