#pragma once
// The scene walk: turns the host's node hierarchy into the model tree. Nodes are
// visited depth first in host order; each exported node gets its transform node
// (NodeTransform.h), its object goes by kind to the geometry, shape, light or
// helper export, and its children hang below its transform node.
#include "ExportState.h"

namespace zyexp {

// Walks `top` and its subtree below `parent`, whose host world matrix is
// parentWorld (the identity for the scene's top-level nodes). Hidden nodes (with
// hidden objects not exported) are skipped with their subtrees; a cancel in the
// progress bar stops the walk. Problems go to the error list; the walk never
// stops for them. Uses an explicit stack: the scene's depth does not reach the
// call stack.
void walkScene(ExportState& state, INode* top, model::Node* parent, const osg::Mat4d& parentWorld);

// Counts one more node in the progress bar.
void countProgress(ExportState& state);

} // namespace zyexp
