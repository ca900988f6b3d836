#pragma once
// Argument-keyed transforms: a node whose position, rotation or scale controller
// is argument-keyed becomes an argument animation node. Its tracks come from the
// controllers' tracks, its base values from their static values, and its local
// matrix puts it below the host parent, so the node moves exactly as the host
// moves it for every argument value.
#include <memory>

#include "ArgAnimationSource.h"
#include "transforms/ArgAnimationNode.h"

namespace zyexp {

// The argument animation of the scene node, or null when none of its transform
// sub-controllers is argument-keyed (or none has a track with an argument).
// `local` is the node's local matrix against its model parent at time t.
std::unique_ptr<model::ArgAnimationNode> argAnimationNode(INode* node, TimeValue t, const osg::Mat4d& local);

// What the walk asks through ArgAnimationSource, at the export time.
class ArgAnimationExport : public ArgAnimationSource {
public:
    explicit ArgAnimationExport(TimeValue time) : time_(time) {}
    std::unique_ptr<model::Node> visibilityNode(INode* node) override;
    std::unique_ptr<model::ArgAnimationNode> animationNode(INode* node, const osg::Mat4d& local) override;

private:
    TimeValue time_;
};

} // namespace zyexp
