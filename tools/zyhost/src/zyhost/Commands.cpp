/*
 * Carries out the info, scene and script commands against a Session, which supplies output, the
 * loaded plug-ins, the scene host and the script runtime. info lists the folders, each plug-in
 * with its classes, and the registered primitives. scene and script first load the scene file, and
 * script then runs a Lua file and may save the scene. A failure returns kExitFailed at once, and
 * success ends through session.Finish(kExitOk).
 */
#include "zyhost/Commands.h"

#include <cstdio>
#include <ostream>

#include "maxsdk/Max.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneTree.h"

namespace zyhost {

namespace {

// For example 255 gives "0xff"; the buffer holds "0x", sixteen hex digits of a 64-bit value and
// the terminating NUL.
std::string Hex(unsigned long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%lx", v);
    return buf;
}

} // namespace

int RunInfo(Session& session) {
    std::ostream& out = session.Out();
    const PluginLoader& loader = session.Plugins();
    out << "Plug-in directory: " << session.Folders().pluginDir << '\n';
    out << "Configuration directory: " << session.Folders().configDir << '\n';
    out << "Plug-ins: " << loader.Plugins().size() << '\n';
    for (const LoadedPlugin& p : loader.Plugins()) {
        out << "  " << p.path << "\n    \"" << p.description << "\", version " << Hex(p.version) << '\n';
        for (ClassDesc* cd : p.classes) {
            Class_ID id = cd->ClassID();
            // A class with no name prints as an empty string rather than passing null to ToUTF8.
            out << "    class \"" << ToUTF8(cd->ClassName() ? cd->ClassName() : _M("")) << "\" super "
                << Hex(cd->SuperClassID()) << " id (" << Hex(id.PartA()) << ", " << Hex(id.PartB()) << ")";
            // The category is printed only when it is non-null and not empty.
            if (const MCHAR* cat = cd->Category(); cat && *cat) out << " category \"" << ToUTF8(cat) << "\"";
            out << '\n';
        }
    }
    PrimitiveRegistry& registry = GetPrimitiveRegistry();
    out << "Primitives: " << registry.Count() << '\n';
    for (int i = 0; i < registry.Count(); ++i) out << "  " << ToUTF8(registry.Get(i)->Name()) << '\n';
    return session.Finish(kExitOk);
}

int RunScene(Session& session, const SceneArgs& args) {
    // A failed load ends the command at once, before any output of the tree.
    if (!session.LoadScene(args.scene)) return kExitFailed;
    PrintSceneTree(session.Host(), session.Out());
    return session.Finish(kExitOk);
}

int RunScript(Session& session, const ScriptArgs& args) {
    if (!session.LoadScene(args.scene)) return kExitFailed;
    // An empty string means the script ran without error.
    std::string error = session.Script().RunFile(args.script);
    if (!error.empty()) {
        session.Fail("script error: " + error);
        return kExitFailed;
    }
    if (!args.saveTo.empty()) {
        // Saving happens only after the script succeeded, so a failing script never writes OUT; a
        // save error arrives as an exception whose message goes to Fail, with exit status 1.
        try {
            SaveSceneFile(args.saveTo, session.Host());
        } catch (const std::exception& e) {
            session.Fail(e.what());
            return kExitFailed;
        }
    }
    return session.Finish(kExitOk);
}

} // namespace zyhost
