// Feeds arbitrary bytes to the import: it must answer with an error or a scene,
// never crash, hang, leak or read out of bounds. The first byte chooses what the
// rest is: an OBJ file (read from a file, so the fast OBJ reader runs first), a
// glTF, Collada, FBX or 3DS file (from memory, through Assimp), or a material
// rules file. An imported scene is saved as scene text and read back, which
// checks that what the conversion built is a scene the host can keep. The
// build's plug-ins are loaded, so that material attributes and argument-keyed
// controllers are made as in zyhost. An OBJ text is also read by the fast
// reader cut in two parts at a place the input chooses: it must give what the
// uncut read gives.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzHost.h"
#include "mem/MemInterface.h"
#include "zy/ExtException.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"
#include "zyimport/Import.h"
#include "zyimport/MaterialRules.h"
#include "zyimport/PlainObjParser.h"

namespace {

const char* const kFormats[] = {"obj", "gltf", "dae", "fbx", "3ds", "rules"};

std::string TempObj() {
    return (std::filesystem::temp_directory_path() / ("zyimport_fuzz_" + std::to_string(::getpid()) + ".obj")).string();
}

void CheckCutChangesNothing(const std::string& text, std::size_t cut) {
    const std::optional<zyimport::PlainObjMesh> whole = zyimport::ParsePlainObj(text, text.size());
    const std::optional<zyimport::PlainObjMesh> parts = zyimport::ParsePlainObj(text, cut);
    if (whole.has_value() != parts.has_value() || (whole && !whole->SameAs(*parts))) std::abort();
}

void ImportAndKeep(const std::string& format, const std::string& bytes, MemInterface& host) {
    zyimport::ImportOptions options;
    if (format == "obj") {
        CheckCutChangesNothing(bytes, bytes.empty() ? 0 : std::size_t(uint8_t(bytes.back())) * bytes.size() / 256);
        const std::string file = TempObj();
        std::ofstream(file, std::ios::binary) << bytes;
        zyimport::ImportAsset(file, options, host);
    } else {
        zyimport::ImportAssetFromMemory(bytes.data(), bytes.size(), format, "fuzz." + format, options, host);
    }
    zyhost::ReadScene(zyhost::ParseSceneText(zyhost::SceneText(host)), host);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzHostWithPlugins(ZY_PLUGIN_DIR, ZY_PLUGCFG_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MemInterface& host = TheMemInterface();
    const std::string format = kFormats[data[0] % (sizeof kFormats / sizeof *kFormats)];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (format == "rules") {
            const zyimport::MaterialRules rules = zyimport::MaterialRules::Parse(bytes, "fuzz.rules");
            for (const zyimport::MaterialRule& r : rules.Rules()) rules.CatalogueName(r.pattern + r.catalogueName);
        } else {
            ImportAndKeep(format, bytes, host);
        }
    } catch (const zy::ExtException&) {
    } catch (const zyhost::SceneError&) {
    } catch (const zyhost::SaveError&) {
    }
    host.ResetScene();
    host.UI().ClearEvents();
    std::error_code ec;
    std::filesystem::remove(TempObj(), ec);
    return 0;
}
