// The import command: an asset (glTF, FBX, OBJ, Collada, 3DS ...) built into the
// host's scene by zyimport and saved as a scene file.
#include <ostream>

#include "zyhost/Commands.h"
#include "zyhost/SceneFile.h"

namespace zyhost {

// The last '=' splits, so a clip name may itself hold '=': "walk=run=3" gives ("walk=run", 3). An
// empty name ("=3") or an empty number ("walk=") is rejected.
bool ParseArgumentName(const std::string& text, std::pair<std::string, int>& out) {
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
    const std::string number = text.substr(eq + 1);
    // Digits only, so no sign is accepted. At most nine digits (999999999) stay below the int
    // maximum, so stoi cannot overflow.
    if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return false;
    out = {text.substr(0, eq), std::stoi(number)};
    return true;
}

int RunImport(Session& session, const ImportArgs& args) {
    if (!zyimport::IsAssetFile(args.asset)) {
        session.Fail(args.asset + ": not a file format zyhost imports (scene files are loaded as they are)");
        return kExitFailed;
    }
    zyimport::ImportOptions options;
    options.materialRules = args.materials;
    for (const std::string& a : args.arguments) {
        std::pair<std::string, int> named;
        if (!ParseArgumentName(a, named)) {
            session.Fail("--args " + a + ": expected CLIP=N with N a non-negative argument number");
            // A malformed --args is a usage error, unlike the load and save failures, which report
            // kExitFailed.
            return kExitUsage;
        }
        options.argumentNames.push_back(named);
    }
    if (!session.LoadScene(args.asset, options)) return kExitFailed;
    try {
        SaveSceneFile(args.output, session.Host());
    } catch (const std::exception& e) {
        session.Fail(e.what());
        return kExitFailed;
    }
    const int status = session.Finish(kExitOk);
    // The output path is printed only when Finish confirms success.
    if (status == kExitOk) session.Out() << args.output << '\n';
    return status;
}

} // namespace zyhost
