#pragma once
// The zyhost commands, each run in a session whose plug-ins are loaded. Each
// returns the exit status (kExitOk, kExitFailed).
#include <string>

#include "zyhost/Session.h"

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

// export FILE [-o OUT.zym]: exports the scene through the exporter plug-in.
struct ExportArgs {
    std::string scene;
    std::string output; // empty: the scene file's path with the extension ".zym"
};
int RunExport(Session& session, const ExportArgs& args);

} // namespace zyhost
