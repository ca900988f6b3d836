#pragma once
// The zyhost commands, each run in a session whose plug-ins are loaded. Each
// returns the exit status (kExitOk, kExitFailed).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zyhost/Session.h"

class QDialog;
namespace zyhostqt {
class Desktop;
}

namespace zyhost {

// info: the folders in use, the loaded plug-ins, their classes and the primitives.
int RunInfo(Session& session);

// scene FILE: the scene tree.
struct SceneArgs {
    std::string scene;
};
int RunScene(Session& session, const SceneArgs& args);

// script FILE SCRIPT.lua [--save OUT]: runs the script on the scene, then saves it.
struct ScriptArgs {
    std::string scene;
    std::string script;
    std::string saveTo; // empty: not saved
};
int RunScript(Session& session, const ScriptArgs& args);

// export FILE... [-o OUT.zym] [--out-dir DIR] [--jobs N] [--timeout SECONDS]: exports
// each input through the exporter plug-in; one input without the batch options
// in this process, otherwise through worker processes (BatchExport.h).
struct ExportArgs {
    std::vector<std::string> inputs;
    std::string output;        // -o, for a single input; empty: the input's path with the extension ".zym"
    std::string outDir;        // --out-dir: outputs named DIR/<stem>.zym
    int jobs = 0;              // --jobs: workers at a time; 0: the number of cores
    double timeout = 0;        // --timeout: seconds a file may take; 0: no limit
    std::string workerProgram; // the zyhost program the workers run
};
// What is wrong with the arguments (-o with several inputs, two inputs that would
// be written to one file); empty when nothing is.
std::string ExportUsageError(const ExportArgs& args);
int RunExport(Session& session, const ExportArgs& args);

// import ASSET -o SCENE.json [--materials RULES] [--args CLIP=N]...: the asset
// built into the host's scene (zyimport) and saved; nothing is written on failure.
struct ImportArgs {
    std::string asset;
    std::string output;
    std::string materials;              // rules file; empty: every material "default"
    std::vector<std::string> arguments; // CLIP=N
};
int RunImport(Session& session, const ImportArgs& args);
// "CLIP=N" (the last '=' splits; N a non-negative number) into out; false when malformed.
bool ParseArgumentName(const std::string& text, std::pair<std::string, int>& out);

// options: the exporter's options dialog on a desktop (edits zymexp.cfg in the
// configuration folder); without a display it says so and fails.
int RunOptions(Session& session);
// The same on an open desktop: the dialog is opened through the exporter
// toolbar's Options button; returns when it closes. drive, when given, runs once
// the dialog is up (a test plays the artist there).
int ShowOptionsDialog(Session& session, zyhostqt::Desktop& desktop,
                      const std::function<void(QDialog&)>& drive = {});

// overlay FILE [--select NODE]...: selects the nodes (every node when none is
// named), redraws the viewport and prints each text drawn into it: x, y, the
// colour and the text.
struct OverlayArgs {
    std::string scene;
    std::vector<std::string> select;
};
int RunOverlay(Session& session, const OverlayArgs& args);

} // namespace zyhost
