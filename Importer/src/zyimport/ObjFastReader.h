#pragma once
// A fast reader for the OBJ files that hold large meshes. tinyobjloader reads
// the file and the result is handed on in Assimp's form: the scene Assimp's
// own OBJ reader gives after joining identical vertices (a root node named
// after the file, one child node and one mesh named after the object, or
// "defaultobject", and Assimp's default material), so every build step of the
// import is shared and the host scene is the same.
//
// It takes plain files only: one object (its name one word), no material
// library nor material named anywhere, triangles only, and a normal and a
// texture coordinate either on every corner or on none. Identical
// corners (position, normal and texture coordinate equal bit for bit) become
// one vertex, numbered in the order of their first corner. Anything else
// (several objects or groups, materials, polygons, lines, points, a file
// tinyobjloader cannot read) is declined and left to Assimp.
#include <assimp/scene.h>

#include <memory>
#include <string>

namespace zyimport {

// The scene of a plain OBJ file; null when the file is not plain (Assimp
// reads it then, and reports its faults).
std::unique_ptr<aiScene> ReadPlainObj(const std::string& path);

} // namespace zyimport
