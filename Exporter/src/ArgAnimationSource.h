#pragma once
// What the walk asks about a node's argument-keyed animation when it builds the
// node's transform. The argument-animation export implements it; until then the
// driver sets none and every node gets a plain transform.
#include <memory>

#include "Math.h"
#include "maxsdk/Max.h"

namespace model {
class Node;
class ArgAnimationNode;
} // namespace model

namespace zyexp {

class ArgAnimationSource {
public:
    virtual ~ArgAnimationSource() = default;
    // A new argument visibility node when the node's visibility is driven by an
    // argument, else null.
    virtual std::unique_ptr<model::Node> visibilityNode(INode* node) = 0;
    // The node's argument animation (its rest pose is the local matrix given),
    // else null.
    virtual std::unique_ptr<model::ArgAnimationNode> animationNode(INode* node, const osg::Mat4d& local) = 0;
};

} // namespace zyexp
