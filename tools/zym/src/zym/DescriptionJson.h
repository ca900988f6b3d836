#pragma once
// The JSON description of a model tree (documented in tools/zym/README.md)
// and its conversion from and to the file description. Tree references
// (control nodes, bones) are written as node paths when a path names the
// node unambiguously, else as pre-order indices; both are read.
#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "zy/ExtException.h"

#include "zym/Description.h"

namespace zym {

using Json = nlohmann::ordered_json;

struct DumpOptions {
    // Replaces long arrays (vertices, indices, samples, segments) by their
    // length and a checksum. The result can no longer be built.
    bool summary = false;
};

Json toJson(const Description& d, const DumpOptions& options = {});

// Raises what toJson would for a tree it cannot describe (too deep, parents
// out of order), without describing anything.
void requireDescribable(const Description& d);

// Raises zy::ExtException naming the place in the JSON text that is wrong.
Description fromJson(const Json& j);

// The description in a JSON text. Raises zy::ExtException naming the place
// (line and column, or JSON path) and what was expected there.
// `capacity` is how many bytes the buffer holding the text may be read at
// (readFileBytes leaves room behind the text; with less the text is copied).
Description parseDescription(std::span<const std::uint8_t> text, std::size_t capacity);

// Arrays longer than this are shortened by DumpOptions::summary.
constexpr std::size_t kSummaryThreshold = 16;

} // namespace zym
