// The model's bounding box: the exporter asks a model with bones for a box set
// by hand (a "bounding_box" helper). A skinned asset gets one around all of its
// meshes as the host shows them, so that it exports without hand work.
#include "mem/Factories.h"
#include "scene/SceneBuilder.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

bool HasSkin(INode* node) {
    for (Object* o = node->GetObjectRef(); o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID;) {
        auto* derived = static_cast<IDerivedObject*>(o);
        for (int i = 0; i < derived->NumModifiers(); ++i)
            if (derived->GetModifier(i)->ClassID() == SKIN_CLASSID) return true;
        o = derived->GetObjRef();
    }
    return false;
}

std::string FreeName(const BuildContext& ctx, std::string name) {
    const std::string base = name;
    for (int i = 2; ctx.nodeByName.count(name); ++i) name = base + std::to_string(i);
    return name;
}

} // namespace

void BuildBounds(BuildContext& ctx) {
    bool skinned = false;
    Box3 box;
    for (const auto& [source, node] : ctx.nodes) {
        skinned = skinned || HasSkin(node);
        Object* obj = node->EvalWorldState(0).obj;
        if (obj && obj->ClassID() == TRIOBJ_CLASS_ID) {
            const Matrix3 tm = node->GetObjectTM(0);
            const Mesh& mesh = static_cast<TriObject*>(obj)->GetMesh();
            for (int v = 0; v < mesh.getNumVerts(); ++v) box += mesh.getVert(v) * tm;
        }
    }
    if (!skinned || box.IsEmpty()) return;
    const std::string name = FreeName(ctx, "Bounds");
    zyscene::SceneBuilder builder(ctx.host);
    builder.SetUserProps(builder.Dummy(name, box), "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
    ctx.Note("the skinned model gets the bounding box helper \"" + name + "\" around its meshes");
}

} // namespace zyimport
