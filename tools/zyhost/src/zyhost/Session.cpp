#include "zyhost/Session.h"

#include <filesystem>
#include <ostream>

#include "maxsdk/Max.h"
#include "zyhost/SceneError.h"
#include "zyhost/SceneFile.h"
#include "zyimport/Import.h"

namespace zyhost {

Session::Session(const SessionFolders& folders, std::ostream& out, std::ostream& err, bool errIsTerminal,
                 SessionRole role)
    : folders_(folders), out_(out), err_(err), host_(TheMemInterface()), loader_(host_.GetClassDirectory()),
      console_(host_, err, errIsTerminal) {
    host_.ResetScene();
    console_.Attach();
    host_.SetDir(APP_PLUGCFG_DIR, FromUTF8(folders_.configDir));
    host_.SetDir(APP_ICONS_DIR, FromUTF8(folders_.iconsDir));
    host_.SetDir(APP_HELP_DIR, FromUTF8(folders_.helpDir));
    // Viewers and help pages the plug-ins open really start (never waited for).
    const bool worker = role == SessionRole::BatchWorker;
    host_.UI().SetShellLaunch(!worker);
    std::error_code ec;
    // A folder named on the command line was checked there; the built-in default
    // may be missing (plug-ins not built), which is said rather than passed over.
    if (!std::filesystem::is_directory(folders_.pluginDir, ec))
        err_ << "zyhost: " << folders_.pluginDir << ": the plug-in folder does not exist; no plug-ins are loaded\n";
    loader_.LoadDirectory(folders_.pluginDir);
    if (!worker)
        for (const std::string& e : loader_.Errors()) err_ << "zyhost: " << e << '\n';
}

Session::~Session() {
    // Plug-in objects leave the scene before their code is unloaded.
    console_.Flush();
    host_.StopGlobalUtilityPlugins();
    host_.UI().SetShellLaunch(false);
    host_.ResetScene();
    script_.reset();
    loader_.UnloadAll();
}

bool Session::LoadScene(const std::string& path, const zyimport::ImportOptions& import) {
    try {
        if (zyimport::IsAssetFile(path))
            ReportImport(zyimport::ImportAsset(path, import, host_));
        else
            LoadSceneFile(path, host_);
        console_.Attach();
        // Started after the scene is in place: a scene reset closes their windows.
        host_.StartGlobalUtilityPlugins();
        return true;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return false;
}

void Session::ReportImport(const zyimport::ImportReport& report) {
    console_.Flush();
    for (const std::string& w : report.warnings) err_ << "zyhost: warning: " << w << '\n';
    for (const std::string& n : report.notes) err_ << "zyhost: note: " << n << '\n';
}

ScriptHost& Session::Script() {
    if (!script_) script_ = std::make_unique<ScriptHost>(host_);
    return *script_;
}

int Session::Finish(int status) {
    console_.Flush();
    return status == kExitOk && console_.ErrorShown() ? kExitFailed : status;
}

void Session::Fail(const std::string& message) {
    console_.Flush();
    err_ << "zyhost: " << message << '\n';
}

} // namespace zyhost
