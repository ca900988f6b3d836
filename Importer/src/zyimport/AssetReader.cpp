#include "zyimport/AssetReader.h"

#include <assimp/postprocess.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "zy/ExtException.h"
#include "zyimport/ObjFastReader.h"

namespace zyimport {

namespace {

// Triangles with vertices shared as far as the asset allows; UV transforms are
// kept on the bitmaps rather than baked into the coordinates; bone weights are
// not limited here, so that a loss is reported by the skin step.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                            aiProcess_ValidateDataStructure;

} // namespace

AssetReader::AssetReader() {
    // FBX pivots folded into each node's transform, not left as extra nodes
    // ("$AssimpFbx$" helpers) between the asset's own.
    importer_.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
}

const aiScene& AssetReader::ReadFile(const std::string& path) {
    // Plain OBJ files (the usual form of very large meshes) take the fast reader.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".obj" && (own_ = ReadPlainObj(path))) return *own_;
    return Checked(importer_.ReadFile(path, kSteps), path);
}

const aiScene& AssetReader::ReadMemory(const void* data, std::size_t size, const std::string& hint,
                                       const std::string& name) {
    return Checked(importer_.ReadFileFromMemory(data, size, kSteps, hint.c_str()), name);
}

bool AssetReader::CanRead(const std::string& extension) const {
    return importer_.IsExtensionSupported("." + extension);
}

const aiScene& AssetReader::Checked(const aiScene* scene, const std::string& name) {
    if (!scene) {
        std::string why = importer_.GetErrorString();
        ZY_THROWF("%s: %s", name.c_str(), why.empty() ? "the file could not be read" : why.c_str());
    }
    if (!scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        ZY_THROWF("%s: the file holds no complete scene", name.c_str());
    return *scene;
}

} // namespace zyimport
