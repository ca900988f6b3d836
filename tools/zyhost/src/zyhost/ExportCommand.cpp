// The export command: the scene goes to the exporter plug-in's ExportToZYM
// primitive, as a script in the modelling application would call it.
#include <ostream>

#include "maxsdk/Max.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/Commands.h"

namespace zyhost {

namespace {

std::string DefaultExportPath(const std::string& scene) {
    std::size_t slash = scene.find_last_of('/');
    std::size_t dot = scene.find_last_of('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? scene.substr(0, dot) : scene;
    return stem + ".zym";
}

// Calls ExportToZYM; empty on success, otherwise the error.
std::string CallExporter(const std::string& output) {
    try {
        std::vector<Value*> args{new String(FromUTF8(output))};
        CallPrimitive(_M("ExportToZYM"), std::move(args));
        CollectScriptGarbage();
        return {};
    } catch (const std::exception& e) {
        CollectScriptGarbage();
        return e.what();
    }
}

} // namespace

int RunExport(Session& session, const ExportArgs& args) {
    if (!GetPrimitiveRegistry().Find(_M("ExportToZYM"))) {
        session.Fail("no exporter is loaded (no plug-in in " + session.Folders().pluginDir +
                     " registers ExportToZYM); nothing was exported");
        return kExitFailed;
    }
    if (!session.LoadScene(args.scene)) return kExitFailed;
    std::string output = args.output.empty() ? DefaultExportPath(args.scene) : args.output;
    std::string error = CallExporter(output);
    if (!error.empty()) {
        session.Fail("export failed: " + error);
        return kExitFailed;
    }
    if (session.Host().GetCancel()) {
        session.Fail("export cancelled");
        return kExitFailed;
    }
    // The written file's path is the command's answer.
    const int status = session.Finish(kExitOk);
    if (status == kExitOk) session.Out() << output << '\n';
    return status;
}

} // namespace zyhost
