#pragma once
// The visitor that turns each node into its file record. Every node class
// answers accept(INodeWriter&) by calling the operation for its own class; an
// operation writes its base class's record first, then the fields its class
// adds. The operations are declared in slot order.
//
// Every operation is pure: a writer that misses one does not compile.
namespace model {

class RootNode;
class Connector;
class LightNode;
class NumberNode;
class SkinNode;
class RenderNode;
class AnimatedFakeSpotLightsNode;
class FakeSpotLightsNode;
class AnimatedFakeOmniLightsNode;
class FakeOmniLightsNode;
class BaseRenderNode;
class SegmentsNode;
class TreeShellNode;
class ShellNode;
class BaseShellNode;
class LodNode;
class IKBone;
class Bone;
class BillboardNode;
class ArgVisibilityNode;
class ArgAnimatedBone;
class ArgAnimationNode;
class TransformNode;
class Node;
class BaseNode;

class INodeWriter {
public:
    virtual ~INodeWriter() = default;

    virtual void visitRootNode(RootNode& node) = 0;
    virtual void visitConnector(Connector& node) = 0;
    virtual void visitLightNode(LightNode& node) = 0;
    virtual void visitNumberNode(NumberNode& node) = 0;
    virtual void visitSkinNode(SkinNode& node) = 0;
    virtual void visitRenderNode(RenderNode& node) = 0;
    virtual void visitAnimatedFakeSpotLightsNode(AnimatedFakeSpotLightsNode& node) = 0;
    virtual void visitFakeSpotLightsNode(FakeSpotLightsNode& node) = 0;
    virtual void visitAnimatedFakeOmniLightsNode(AnimatedFakeOmniLightsNode& node) = 0;
    virtual void visitFakeOmniLightsNode(FakeOmniLightsNode& node) = 0;
    virtual void visitBaseRenderNode(BaseRenderNode& node) = 0;
    virtual void visitSegmentsNode(SegmentsNode& node) = 0;
    virtual void visitTreeShellNode(TreeShellNode& node) = 0;
    virtual void visitShellNode(ShellNode& node) = 0;
    virtual void visitBaseShellNode(BaseShellNode& node) = 0;
    virtual void visitLodNode(LodNode& node) = 0;
    virtual void visitIKBone(IKBone& node) = 0;
    virtual void visitBone(Bone& node) = 0;
    virtual void visitBillboardNode(BillboardNode& node) = 0;
    virtual void visitArgVisibilityNode(ArgVisibilityNode& node) = 0;
    virtual void visitArgAnimatedBone(ArgAnimatedBone& node) = 0;
    virtual void visitArgAnimationNode(ArgAnimationNode& node) = 0;
    virtual void visitTransformNode(TransformNode& node) = 0;
    virtual void visitNode(Node& node) = 0;
    virtual void visitBaseNode(BaseNode& node) = 0;
};

} // namespace model
