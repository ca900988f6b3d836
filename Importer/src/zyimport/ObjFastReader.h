#pragma once
// A fast reader for the OBJ files that hold large meshes (PlainObjParser.h
// says which files it takes). The result is handed on in Assimp's form: the
// scene Assimp's own OBJ reader gives after joining identical vertices (a root
// node named after the file, one child node and one mesh named after the
// object, or "defaultobject", and Assimp's default material), so every build
// step of the import is shared and the host scene is the same. Files it does
// not take are left to Assimp.
#include <assimp/scene.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyimport {

struct PlainObjMesh;

// A scene of the fast reader. Its faces' indices live in one block held here
// (not an allocation per face, as in Assimp's own scenes).
class PlainObjScene {
public:
    PlainObjScene(PlainObjMesh&& mesh, const std::string& fileName);
    ~PlainObjScene();
    PlainObjScene(const PlainObjScene&) = delete;
    PlainObjScene& operator=(const PlainObjScene&) = delete;

    const aiScene& Scene() const { return *scene_; }

private:
    std::vector<uint32_t> indices_;
    std::unique_ptr<aiScene> scene_;
};

// The scene of a plain OBJ file; null when the file is not plain (Assimp
// reads it then, and reports its faults). A large file is read in two parts
// at once (DefaultPlainObjCut).
std::unique_ptr<PlainObjScene> ReadPlainObj(const std::string& path);

} // namespace zyimport
