#include "zyimport/Import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <set>

#include "mem/MemInterface.h"
#include "zy/ExtException.h"
#include "zyimport/AssetReader.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

std::string Extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The scene built from the asset, one step per kind of object.
void BuildScene(BuildContext& ctx) {
    BuildNodes(ctx);
    BuildMaterials(ctx);
    BuildMeshes(ctx);
    BuildLights(ctx);
    BuildAnimation(ctx);
    BuildBounds(ctx);
}


template <class Read>
ImportReport Import(Read read, const std::string& name, const ImportOptions& options, MemInterface& host) {
    host.ResetScene();
    ImportReport report;
    try {
        AssetReader reader;
        const aiScene& scene = read(reader);
        BuildContext ctx{scene, host, options, report, name};
        BuildScene(ctx);
    } catch (const zy::ExtException&) {
        host.ResetScene();
        throw;
    } catch (const std::bad_alloc&) {
        host.ResetScene();
        ZY_THROWF("%s: out of memory while importing", name.c_str());
    } catch (const std::exception& e) {
        host.ResetScene();
        ZY_THROWF("%s: %s", name.c_str(), e.what());
    }
    return report;
}

} // namespace

bool IsAssetFile(const std::string& path) {
    // The formats studios hand over, whose readers in Assimp are well exercised.
    // Assimp reads many more, but some trust the counts in a file's header (an
    // OFF file of 300 bytes can ask for 15 GB and minutes of work): a format
    // joins this list once it is tested on real and on hostile files.
    static const std::set<std::string> kFormats = {"gltf", "glb", "fbx", "obj", "dae", "zae", "3ds"};
    return kFormats.count(Extension(path)) > 0;
}

ImportReport ImportAsset(const std::string& path, const ImportOptions& options, MemInterface& host) {
    ImportReport report = Import([&](AssetReader& r) -> const aiScene& { return r.ReadFile(path); }, path, options, host);
    std::error_code ec;
    host.SetCurFilePath(FromUTF8(std::filesystem::absolute(path, ec).string()));
    return report;
}

ImportReport ImportAssetFromMemory(const void* data, std::size_t size, const std::string& hint, const std::string& name,
                                   const ImportOptions& options, MemInterface& host) {
    return Import([&](AssetReader& r) -> const aiScene& { return r.ReadMemory(data, size, hint, name); }, name, options,
                  host);
}

} // namespace zyimport
