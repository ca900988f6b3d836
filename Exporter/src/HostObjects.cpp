#include "HostObjects.h"

namespace zyexp {

TriMeshOf::TriMeshOf(Object* object, TimeValue t) : object_(object)
{
    if (!object || !object->CanConvertToType(triObjectClassID))
        return;
    tri_ = static_cast<TriObject*>(object->ConvertToType(t, triObjectClassID));
    if (!tri_)
        return;
    mesh_ = &tri_->GetMesh();
    mesh_->buildNormals();
}

TriMeshOf::~TriMeshOf()
{
    if (tri_ && tri_ != object_)
        tri_->DeleteMe();
}

bool hasSkinModifier(INode* node)
{
    Object* object = node ? node->GetObjectRef() : nullptr;
    // Derived objects may sit on derived objects: walk down the chain.
    while (object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        auto* derived = static_cast<IDerivedObject*>(object);
        for (int i = 0; i < derived->NumModifiers(); ++i) {
            Modifier* modifier = derived->GetModifier(i);
            if (modifier && modifier->ClassID() == SKIN_CLASSID)
                return true;
        }
        Object* below = derived->GetObjRef();
        if (below == object)
            break;
        object = below;
    }
    return false;
}

} // namespace zyexp
