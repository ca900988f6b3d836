#pragma once
// Builds the in-memory host's scene from a scene-file document (see README.md).
// Objects of plug-in classes are created through their class descriptors and
// read their own chunks with Load; then their references are restored.
// Any problem is a SceneError naming the place in the document; the host's scene
// is then left empty.
#include "mem/MemInterface.h"
#include "zyhost/JsonCursor.h"

namespace zyhost {

// Limits that keep every walk over a scene within the stack (the host and the
// writer walk node trees and object graphs recursively):
// nodes nested (as children) deeper than this are refused,
inline constexpr int kMaxNodeDepth = 200;
// and so are objects built inside objects (a material's sub-materials, a modifier's base
// object), counting those reached through references, deeper than this are refused.
inline constexpr int kMaxObjectNesting = 200;

void ReadScene(const Json& doc, MemInterface& host);

} // namespace zyhost
