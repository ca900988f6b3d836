#pragma once
// Reading an asset with Assimp: triangulated, identical vertices joined, meshes
// split by primitive kind, the data structure validated. The reader owns the
// scene it returns. Reading and freeing run on a thread with a stack sized for
// the input (Assimp recurses over the node depth the file chooses).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstddef>
#include <memory>
#include <string>

#include "zyimport/ObjFastReader.h"

namespace zyimport {

class AssetReader {
public:
    AssetReader();
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;
    // The scene read from the file (plain OBJ files by the fast reader,
    // ObjFastReader.h); throws zy::ExtException "FILE: what Assimp said".
    const aiScene& ReadFile(const std::string& path);
    // The same from bytes, always by Assimp; hint is the format's extension, name the file name in messages.
    const aiScene& ReadMemory(const void* data, std::size_t size, const std::string& hint, const std::string& name);

private:
    const aiScene& Checked(const aiScene* scene, const std::string& name);
    Assimp::Importer importer_;
    std::unique_ptr<PlainObjScene> own_; // a scene of the fast OBJ reader
    std::size_t stack_ = 0; // of the thread that read the scene, which frees it too
};

} // namespace zyimport
