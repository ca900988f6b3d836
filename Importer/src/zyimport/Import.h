#pragma once
// Import of common 3D formats (glTF, FBX, OBJ, Collada, 3DS, read by Assimp) into the in-memory host's scene, built from the host's own
// objects as an artist would build it: nodes with their hierarchy and names,
// meshes, standard materials with bitmaps, the material tool's attribute,
// lights, bones, Skin modifiers and argument-keyed animation. Plug-in objects
// are made by class id and through the script primitives the loaded plug-ins
// register; this library links no plug-in.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class MemInterface;

namespace zyimport {

struct ImportOptions {
    // Path of a material rules file (asset material name patterns -> catalogue
    // names, see Importer/README.md); empty: every material gets "default".
    std::string materialRules;
    // Renames the clip -> argument mapping: clip NAME drives argument N. Clips
    // not named here take the lowest argument no other clip uses, in file order.
    std::vector<std::pair<std::string, int>> argumentNames;
};

// What the import could not carry over (warnings, each naming the object) and
// what it left out on purpose or decided (notes).
struct ImportReport {
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
};

// True when the path's extension (any case) names a format this library
// imports: glTF (.gltf, .glb), FBX, OBJ, Collada (.dae, .zae) and 3DS. Scene
// files of zyhost (.json) are not among them.
bool IsAssetFile(const std::string& path);

// Builds the asset into the host's current scene (which is emptied first).
// Throws zy::ExtException naming the file (and the place when the parser says
// where) on failure, leaving the scene empty.
ImportReport ImportAsset(const std::string& path, const ImportOptions& options, MemInterface& host);

// The same from bytes in memory; hint is the file extension without the dot
// ("obj", "gltf", ...) and name the file name used in messages.
ImportReport ImportAssetFromMemory(const void* data, std::size_t size, const std::string& hint,
                                   const std::string& name, const ImportOptions& options, MemInterface& host);

} // namespace zyimport
