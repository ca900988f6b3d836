#pragma once
// The figures of a model file: what it holds (nodes by kind, faces,
// vertices, indices by width) and where its bytes go, for people (text) and
// for machines (JSON).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "zym/Description.h"
#include "zym/DescriptionJson.h"

namespace zym {

struct Statistics {
    std::string name;                // the root's name
    std::uint64_t treeNodes = 0;
    std::uint64_t transformNodes = 0; // tree nodes that are not bones
    std::uint64_t bones = 0;
    struct RenderKind {
        std::string kind;     // "RenderNode"
        std::string blending; // "opaque", "transparent", "alpha test", "summed transparent" or "blending N"
        std::uint64_t count = 0;
    };
    std::uint64_t renderNodes = 0;
    std::vector<RenderKind> renderKinds; // in order of first appearance
    std::uint64_t faces = 0;             // primitives; one per fake light
    std::uint64_t vertices = 0;          // of render and shell nodes
    std::uint64_t indices = 0;
    std::uint64_t indexBlocks[3] = {0, 0, 0}; // geometry nodes whose indices are 8, 16 and 32 bits wide
    std::uint64_t materials = 0;
    std::uint64_t shellNodes = 0;
    std::uint64_t connectors = 0;
    std::uint64_t lights = 0;
    std::uint64_t arguments = 0;
    std::uint64_t bytes = 0;
    std::vector<std::pair<std::string, std::uint64_t>> bytesByPart; // in file order
};

Statistics buildStatistics(const Description& d);

// Indented "label: value" lines.
void printStatistics(const Statistics& s, std::ostream& out);
Json statisticsJson(const Statistics& s);

} // namespace zym
