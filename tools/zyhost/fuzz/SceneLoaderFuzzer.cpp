// Feeds arbitrary bytes to the scene loader: it must answer with a SceneError or
// a scene, never crash, leak or read out of bounds. A loaded scene is also saved
// and read back, which exercises the writer on whatever the reader accepted.
// The build's plug-ins are loaded first, so that the chunk readers of their scene
// objects (material attributes, controllers) are fuzzed too; their configuration
// (the material catalogue) is the repository's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mem/MemInterface.h"
#include "zyhost/PluginLoader.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemInterface& host = TheMemInterface();
    host.UI().SetEcho(false);
    host.SetDir(APP_PLUGCFG_DIR, FromUTF8(ZY_PLUGCFG_DIR));
    // Kept loaded until the process ends: what a plug-in's runtime keeps for the
    // whole process (its log) stays reachable, so the leak check at exit sees
    // only real leaks. Unloading is tested with the command-line host.
    static auto* plugins = new zyhost::PluginLoader(host.GetClassDirectory());
    plugins->LoadDirectory(ZY_PLUGIN_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemInterface& host = TheMemInterface();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        zyhost::ReadScene(zyhost::ParseSceneText(text), host);
        zyhost::ReadScene(zyhost::ParseSceneText(zyhost::SceneText(host)), host);
    } catch (const zyhost::SceneError&) {
    } catch (const zyhost::SaveError&) {
    }
    host.ResetScene();
    host.UI().ClearEvents(); // a plug-in's message boxes would pile up otherwise
    return 0;
}
