/*
 * Maps each tree node to the references that name it as their control. These come from connectors,
 * lights, every part of each render node and each shell node, all read from the root's lists at
 * construction. A Reference dispatches on its holder kind to read, set or transform through the
 * holder's own class. redirect and move change the holders first and update the map only once the
 * holders accept, so the map and the holders stay in step.
 */
#include "utils/ReferenceIndex.h"

#include <algorithm>

#include "BaseRenderNode.h"
#include "BaseShellNode.h"
#include "Connector.h"
#include "LightNode.h"
#include "RootNode.h"

namespace model {

Node* Reference::control() const
{
    switch (holder) {
    case Holder::Connector:
        return static_cast<Connector*>(node)->control();
    case Holder::Light:
        return static_cast<LightNode*>(node)->control();
    case Holder::Shell:
        return static_cast<BaseShellNode*>(node)->control();
    case Holder::RenderPart:
        return static_cast<BaseRenderNode*>(node)->partControl(part);
    }
    // Reached only for a holder value outside the four cases.
    return nullptr;
}

bool Reference::setControl(Node* control) const
{
    switch (holder) {
    case Holder::Connector:
        static_cast<Connector*>(node)->setControl(control);
        break;
    case Holder::Light:
        static_cast<LightNode*>(node)->setControl(control);
        break;
    case Holder::Shell:
        static_cast<BaseShellNode*>(node)->setControl(control);
        break;
    case Holder::RenderPart:
        static_cast<BaseRenderNode*>(node)->setPartControl(part, control);
        break;
    }
    // A setter may refuse the node, so acceptance is judged by reading the control back.
    return this->control() == control;
}

void Reference::transformGeometry(const osg::Mat4d& m) const
{
    if (holder == Holder::Shell)
        static_cast<BaseShellNode*>(node)->transform(m);
    else if (holder == Holder::RenderPart)
        static_cast<BaseRenderNode*>(node)->transformPart(part, m);
}

ReferenceIndex::ReferenceIndex(RootNode& root) : root_(root)
{
    for (size_t i = 0; i < root.connectors().size(); ++i)
        add({Reference::Holder::Connector, root.connectors()[i], 0});
    for (size_t i = 0; i < root.lights().size(); ++i)
        add({Reference::Holder::Light, root.lights()[i], 0});
    // Geometry goes in through geometryReferences, so the map's lists keep its order: render
    // parts, then shells.
    for (Reference r : geometryReferences())
        add(r);
}

std::vector<Reference> ReferenceIndex::geometryReferences() const
{
    std::vector<Reference> result;
    for (size_t i = 0; i < root_.renderNodes().size(); ++i) {
        BaseRenderNode* node = root_.renderNodes()[i];
        for (uint32_t part = 0; part < node->partCount(); ++part)
            result.push_back({Reference::Holder::RenderPart, node, part});
    }
    for (size_t i = 0; i < root_.shellNodes().size(); ++i)
        result.push_back({Reference::Holder::Shell, root_.shellNodes()[i], 0});
    return result;
}

void ReferenceIndex::add(const Reference& reference)
{
    // References with no control are not indexed, so referencesTo(nullptr) gives the empty list.
    if (Node* control = reference.control())
        byNode_[control].push_back(reference);
}

const std::vector<Reference>& ReferenceIndex::referencesTo(const Node* node) const
{
    // One static empty list is returned for unindexed nodes, so callers always get a valid
    // reference.
    static const std::vector<Reference> none;
    const auto found = byNode_.find(node);
    return found == byNode_.end() ? none : found->second;
}

bool ReferenceIndex::controlsConnectorOrLight(const Node* node) const
{
    const auto& refs = referencesTo(node);
    return std::any_of(refs.begin(), refs.end(), [](const Reference& r) { return !r.isGeometry(); });
}

bool ReferenceIndex::controlsGeometry(const Node* node) const
{
    const auto& refs = referencesTo(node);
    return std::any_of(refs.begin(), refs.end(), [](const Reference& r) { return r.isGeometry(); });
}

bool ReferenceIndex::redirect(Node* from, Node* to)
{
    if (from == to)
        return true;
    const auto found = byNode_.find(from);
    // A node that nothing references has nothing to move, which counts as success.
    if (found == byNode_.end())
        return true;
    std::vector<Reference>& moving = found->second;
    for (size_t i = 0; i < moving.size(); ++i) {
        if (moving[i].setControl(to))
            continue;
        // Refused: the ones already moved go back (they held `from` before).
        for (size_t j = 0; j < i; ++j)
            (void)moving[j].setControl(from);
        return false;
    }
    // The list is moved out before the erase, because moving refers into the map entry that erase
    // destroys. References already held by to stay ahead of the moved ones.
    std::vector<Reference> moved = std::move(moving);
    byNode_.erase(found);
    std::vector<Reference>& target = byNode_[to];
    target.insert(target.end(), moved.begin(), moved.end());
    return true;
}

bool ReferenceIndex::move(const Reference& reference, Node* from, Node* to)
{
    if (from == to)
        return true;
    if (!reference.setControl(to))
        return false;
    // The matching entry (same holder, node and part) leaves from's list. An emptied list is
    // erased, so isReferenced(from) becomes false.
    auto found = byNode_.find(from);
    if (found != byNode_.end()) {
        auto& refs = found->second;
        refs.erase(std::remove_if(refs.begin(), refs.end(),
                                  [&](const Reference& r) {
                                      return r.holder == reference.holder && r.node == reference.node &&
                                             r.part == reference.part;
                                  }),
                   refs.end());
        if (refs.empty())
            byNode_.erase(found);
    }
    // The reference is added under to even when from had no entry.
    byNode_[to].push_back(reference);
    return true;
}

void ReferenceIndex::transformGeometryOf(const Node* node, const osg::Mat4d& m) const
{
    // Only references indexed on node itself are affected; geometry hanging on its descendants is
    // not.
    for (const Reference& r : referencesTo(node))
        r.transformGeometry(m);
}

} // namespace model
