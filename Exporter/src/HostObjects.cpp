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

namespace {

IDerivedObject* asDerived(Object* object)
{
    return object && object->SuperClassID() == GEN_DERIVOB_CLASS_ID ? static_cast<IDerivedObject*>(object) : nullptr;
}

// The object one step down the stack; null when the derived object names itself.
Object* below(IDerivedObject* derived)
{
    Object* next = derived->GetObjRef();
    return next == derived ? nullptr : next;
}

} // namespace

Object* baseObject(Object* object)
{
    while (IDerivedObject* derived = asDerived(object))
        object = below(derived);
    return object;
}

Modifier* findSkinModifier(INode* node)
{
    // Derived objects may sit on derived objects: walk down the chain.
    for (IDerivedObject* derived = asDerived(node ? node->GetObjectRef() : nullptr); derived;
         derived = asDerived(below(derived)))
        for (int i = 0; i < derived->NumModifiers(); ++i)
            if (Modifier* modifier = derived->GetModifier(i); modifier && modifier->ClassID() == SKIN_CLASSID)
                return modifier;
    return nullptr;
}

} // namespace zyexp
