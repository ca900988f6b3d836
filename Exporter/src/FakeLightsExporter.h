#pragma once
// Fake lights: sprites the engine draws in bulk. A mesh or shape node flagged
// fake_lights, with the user property light_type "omni" or "spot", becomes a
// fake-light render node: one light from a flat textured quad, or one light
// per distinct spline vertex (optionally with brightness animated by an
// argument).
#include "Math.h"
#include "maxsdk/Max.h"

namespace lu {
struct NodeRecord;
}
namespace model {
class Node;
}

namespace zyexp {

struct ExportState;

// `parent` is the node's own model node (it holds the node's local matrix).
void exportFakeLightsOf(ExportState& state, INode* node, model::Node* parent, Object* object,
                        const lu::NodeRecord& record);

// The direction, in the space of a node whose model-space world matrix is
// `world`, that the model library turns into the model-space direction
// `direction` (it moves directions by the normal matrix of the world matrix and
// renormalises): normalise(direction × transpose of world's 3×3). Zero for a
// zero direction or a degenerate world matrix (tested as lightDirection tests
// it), never NaN.
osg::Vec3f localDirection(const osg::Vec3d& direction, const osg::Mat4d& world);

// −normalise(v × N), N the normal matrix of m: the inverse transpose of its
// upper-left 3 × 3 after scaling each column to unit length; zero (not NaN) when
// that block is degenerate (|det| < 1e-5) or v is zero.
osg::Vec3d lightDirection(const osg::Vec3d& v, const osg::Mat4d& m);

} // namespace zyexp
