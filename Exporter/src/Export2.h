#pragma once
// Geometry of scene nodes: render meshes (one per material or sub-material),
// collision shells, collision segments and shapes as lines. The walk calls these
// after it has built the node's transform node `parent`.
#include "ExportContext.h"
#include "NodeRecord.h"

namespace model {
class Node;
}

namespace zyexp {

// A geometry object (super class 0x10) that is neither a bone nor fake lights:
// render nodes by material and, with the collision_shell flag, a collision shell.
void exportGeometry(ExportContext& ctx, INode* node, model::Node* parent, Object* object,
                    const lu::NodeRecord& record);

// A shape object (super class 0x40) flagged collision_line: collision segments.
void exportCollisionSegments(ExportContext& ctx, INode* node, model::Node* parent, Object* object,
                             const lu::NodeRecord& record);

// A shape object whose flags are 0 or contain renderable: a render node of lines.
void exportShapeLines(ExportContext& ctx, INode* node, model::Node* parent, Object* object,
                      const lu::NodeRecord& record);

} // namespace zyexp
