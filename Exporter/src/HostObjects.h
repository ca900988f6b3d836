#pragma once
// Reading scene objects: the triangle mesh of an evaluated object and the
// modifiers of a node.
#include "maxsdk/Max.h"

namespace zyexp {

// The triangle mesh of an evaluated object at time t, with its normals built.
// Owns the converted object when the conversion made a new one.
class TriMeshOf {
public:
    TriMeshOf(Object* object, TimeValue t);
    ~TriMeshOf();
    TriMeshOf(const TriMeshOf&) = delete;
    TriMeshOf& operator=(const TriMeshOf&) = delete;

    // Null when the object has no triangle mesh.
    Mesh* mesh() const noexcept { return mesh_; }

private:
    Object* object_;
    TriObject* tri_ = nullptr;
    Mesh* mesh_ = nullptr;
};

// The object at the base of a modifier stack: object itself when it is no
// derived object, else the object below all of its derived objects (null when
// the chain names itself).
Object* baseObject(Object* object);

// The node's Skin modifier: the first one met from the top of its modifier
// stack, or null.
Modifier* findSkinModifier(INode* node);

// True when the node's modifier stack holds a Skin modifier.
inline bool hasSkinModifier(INode* node)
{
    return findSkinModifier(node) != nullptr;
}

} // namespace zyexp
