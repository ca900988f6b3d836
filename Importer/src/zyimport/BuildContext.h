#pragma once
// What every step of the import shares: the asset as Assimp returned it, the
// host, the options, the report and the host objects made so far.
#include <assimp/scene.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maxsdk/Max.h"
#include "mem/MemInterface.h"
#include "zyimport/Import.h"

namespace zyimport {

struct BuildContext {
    BuildContext(const aiScene& s, MemInterface& h, const ImportOptions& o, ImportReport& r, std::string f)
        : scene(s), host(h), options(o), report(r), file(std::move(f)) {}

    const aiScene& scene;
    MemInterface& host;
    const ImportOptions& options;
    ImportReport& report;
    std::string file; // the asset's name in messages

    // Every asset node and its host node, parents before children.
    std::vector<std::pair<const aiNode*, INode*>> nodes;
    // The first node of each name: bones, lights and animation channels find
    // their node by name.
    std::unordered_map<std::string, INode*> nodeByName;
    std::unordered_map<std::string, const aiNode*> assetNodeByName;
    // One host material per asset material (null until made).
    std::vector<Mtl*> materials;

    void Warn(const std::string& object, const std::string& what) {
        report.warnings.push_back(object + ": " + what);
    }
    void Note(const std::string& text) { report.notes.push_back(text); }
    INode* NodeNamed(const aiString& name) const {
        auto it = nodeByName.find(std::string(name.C_Str(), name.length));
        return it == nodeByName.end() ? nullptr : it->second;
    }
};

// The steps of an import, in order (SceneBuild.cpp runs them).
void BuildNodes(BuildContext& ctx);
void BuildMaterials(BuildContext& ctx);
void BuildMeshes(BuildContext& ctx);
void BuildLights(BuildContext& ctx);
void BuildAnimation(BuildContext& ctx);
void BuildBounds(BuildContext& ctx);

inline std::string Str(const aiString& s) { return std::string(s.C_Str(), s.length); }
// Hostile files carry NaN and infinities anywhere; what the host keeps must be finite.
inline float Finite(float v, float fallback = 0.f) { return std::isfinite(v) ? v : fallback; }

} // namespace zyimport
