// Feeds arbitrary bytes to the scene loader: it must answer with a SceneError or
// a scene, never crash, leak or read out of bounds. A loaded scene is also saved
// and read back, which exercises the writer on whatever the reader accepted.
// The build's plug-ins are loaded first, so that the chunk readers of their scene
// objects (material attributes, controllers) are fuzzed too; their configuration
// (the material catalogue) is the repository's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "mem/MemInterface.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzHostWithPlugins(ZY_PLUGIN_DIR, ZY_PLUGCFG_DIR);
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
