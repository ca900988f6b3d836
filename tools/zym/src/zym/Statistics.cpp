/*
 * Reduces a parsed Description to a Statistics record of counts, then renders that record either
 * as indented text lines or as a JSON object. buildStatistics is the only producer: it walks the
 * tree nodes, render nodes, shells and layout once, and both printers only read the finished
 * record, so they share its field meanings and order. Render nodes are grouped by class name and
 * blending label, and the byte size of each part is derived from consecutive layout offsets.
 */
#include "zym/Statistics.h"

#include <algorithm>

#include "zym/Names.h"

namespace zym {
namespace {

// Maps a material's blending code to the label used in output; unknown codes keep their number, so
// 7 becomes "blending 7".
std::string blendingLabel(std::uint8_t blending)
{
    switch (blending) {
    case 0: return "opaque";
    case 1: return "transparent";
    case 2: return "alpha test";
    case 3: return "summed transparent";
    default: return "blending " + std::to_string(blending);
    }
}

// Derives the primitive count from the index count alone, by primitive code: code 0 counts each
// index, 1 each pair, 2 all but the first, 5 each triple, and 6 and 7 all but the first two; any
// other code counts nothing. Example: 9 indices give 3 with code 5 and 7 with code 6. The n == 0
// and n < 2 guards keep the unsigned subtraction from wrapping.
std::uint64_t primitiveCount(const Indices& ix)
{
    const std::uint64_t n = ix.values.size();
    switch (ix.primitive) {
    case 0: return n;
    case 1: return n / 2;
    case 2: return n == 0 ? 0 : n - 1;
    case 5: return n / 3;
    case 6:
    case 7: return n < 2 ? 0 : n - 2;
    default: return 0;
    }
}

// Shared by render and shell nodes so both feed the same vertex, index and index-width totals. A
// node is counted under a width only if it has indices and its code is 0, 1 or 2, the three slots
// of indexBlocks; any other code still adds to the index total.
void countGeometry(Statistics& s, const Vertices& v, const Indices& ix)
{
    s.vertices += v.count;
    s.indices += ix.values.size();
    if (ix.widthCode < 3 && !ix.values.empty())
        ++s.indexBlocks[ix.widthCode];
}

} // namespace

Statistics buildStatistics(const Description& d)
{
    Statistics s;
    s.name = d.root.name;
    s.treeNodes = d.nodes.size();
    // Bones are whichever tree nodes isBoneKind accepts; every other tree node counts as a
    // transform node.
    s.bones = std::count_if(d.nodes.begin(), d.nodes.end(), [](const TreeNode& n) { return isBoneKind(n.kind); });
    s.transformNodes = s.treeNodes - s.bones;
    s.renderNodes = d.renderNodes.size();
    for (const RenderItem& r : d.renderNodes) {
        // A fake light node contributes one face per light instead of its primitives, but its
        // vertices and indices are still counted on the next line.
        s.faces += isFakeLightKind(r.kind) ? r.lights.size() : primitiveCount(r.indices);
        countGeometry(s, r.vertices, r.indices);
        const std::string kind(shortClassName(r.kind));
        // A material index past the root's material list is reported as "no material" rather than
        // read out of range.
        const std::string blending = r.material < d.root.materials.size()
                                         ? blendingLabel(d.root.materials[r.material].blending)
                                         : "no material";
        // A linear search keeps renderKinds in order of first appearance; a class and blending
        // pair seen again only raises its count.
        auto it = std::find_if(s.renderKinds.begin(), s.renderKinds.end(), [&](const Statistics::RenderKind& k) {
            return k.kind == kind && k.blending == blending;
        });
        if (it == s.renderKinds.end())
            s.renderKinds.push_back({kind, blending, 1});
        else
            ++it->count;
    }
    for (const Shell& sh : d.shells)
        countGeometry(s, sh.vertices, sh.indices);
    s.materials = d.root.materials.size();
    s.shellNodes = d.shells.size();
    s.connectors = d.connectors.size();
    s.lights = d.lights.size();
    s.arguments = d.root.argumentCount;
    s.bytes = d.fileSize;
    for (std::size_t i = 0; i < d.layout.size(); ++i) {
        // Each layout entry is a part name and its start offset; a part's size runs to the next
        // part's start, and the last part runs to the end of the file. Example: parts starting at
        // 0 and 40 in a 100-byte file get sizes 40 and 60.
        const std::uint64_t end = i + 1 < d.layout.size() ? d.layout[i + 1].second : d.fileSize;
        s.bytesByPart.emplace_back(d.layout[i].first, end - d.layout[i].second);
    }
    return s;
}

void printStatistics(const Statistics& s, std::ostream& out)
{
    // An empty root name prints as a placeholder so the first line is never blank.
    out << (s.name.empty() ? "(unnamed root)" : s.name) << '\n';
    out << "  tree nodes: " << s.treeNodes << " (" << s.transformNodes << " transform nodes, " << s.bones
        << " bones)\n";
    out << "  render nodes: " << s.renderNodes << '\n';
    for (const Statistics::RenderKind& k : s.renderKinds)
        out << "    " << k.kind << ", " << k.blending << ": " << k.count << '\n';
    out << "  faces: " << s.faces << '\n';
    out << "  vertices: " << s.vertices << '\n';
    out << "  indices: " << s.indices << " (nodes with 8-bit indices: " << s.indexBlocks[0]
        << ", 16-bit: " << s.indexBlocks[1] << ", 32-bit: " << s.indexBlocks[2] << ")\n";
    out << "  materials: " << s.materials << '\n';
    out << "  shell nodes: " << s.shellNodes << '\n';
    out << "  connectors: " << s.connectors << '\n';
    out << "  lights: " << s.lights << '\n';
    out << "  arguments: " << s.arguments << '\n';
    out << "  bytes: " << s.bytes << '\n';
    for (const auto& [part, bytes] : s.bytesByPart)
        out << "    " << part << ": " << bytes << '\n';
}

Json statisticsJson(const Statistics& s)
{
    Json j;
    j["name"] = s.name;
    j["tree_nodes"] = s.treeNodes;
    j["transform_nodes"] = s.transformNodes;
    j["bones"] = s.bones;
    j["render_nodes"] = s.renderNodes;
    Json kinds = Json::array();
    for (const Statistics::RenderKind& k : s.renderKinds)
        kinds.push_back(Json{{"class", k.kind}, {"blending", k.blending}, {"count", k.count}});
    j["render_nodes_by_class"] = std::move(kinds);
    j["faces"] = s.faces;
    j["vertices"] = s.vertices;
    j["indices"] = s.indices;
    // Index widths are keyed by bit count in the same order as indexBlocks: slot 0 is 8-bit, 1 is
    // 16-bit and 2 is 32-bit.
    j["index_widths"] = Json{{"8", s.indexBlocks[0]}, {"16", s.indexBlocks[1]}, {"32", s.indexBlocks[2]}};
    j["materials"] = s.materials;
    j["shell_nodes"] = s.shellNodes;
    j["connectors"] = s.connectors;
    j["lights"] = s.lights;
    j["arguments"] = s.arguments;
    // Part sizes sit beside the total in one object keyed by part name.
    Json bytes;
    bytes["total"] = s.bytes;
    for (const auto& [part, n] : s.bytesByPart)
        bytes[part] = n;
    j["bytes"] = std::move(bytes);
    return j;
}

} // namespace zym
