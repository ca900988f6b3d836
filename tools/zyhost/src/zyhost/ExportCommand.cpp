// The export command: the scene goes to the exporter plug-in's ExportToZYM
// primitive, as a script in the modelling application would call it. Several
// inputs go to worker processes (BatchExport).
#include <ostream>

#include "maxsdk/Max.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/BatchExport.h"
#include "zyhost/Commands.h"

namespace zyhost {

namespace {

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
    if (IsBatch(args)) return RunBatchExport(session, args);
    const BatchItem item = PlanExport(args).front();
    if (!session.LoadScene(item.input)) return kExitFailed;
    std::string error = CallExporter(item.output);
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
    if (status == kExitOk) session.Out() << item.output << '\n';
    return status;
}

} // namespace zyhost
