// Geometry objects: render nodes by material and collision shells.
#include "Export2.h"

#include <memory>

#include "ExporterOptions.h"
#include "HostMath.h"
#include "HostObjects.h"
#include "MeshCreator.h"
#include "MtlKeeper.h"
#include "NormalSmoother.h"
#include "RenderMesh.h"
#include "RenderNode.h"
#include "RootNode.h"
#include "ShellNode.h"
#include "SkinExport.h"
#include "SkinNode.h"
#include "Util.h"
#include "transforms/TransformNode.h"
#include "zy/ExtException.h"

namespace zyexp {
namespace {

// Gives the node's name as UTF-8, both for the exported nodes' names and for error messages.
std::string nameOf(INode* node)
{
    return ToUTF8(node->GetName());
}

// One render node built for a scene node, with its vertices' smoothing groups
// (kept for the cross-node smoothing).
struct BuiltRenderNode {
    zy::Ref<model::BaseMeshRenderNode> node;
    // The smoothing groups that createRenderMesh returned with the mesh; they are handed to the
    // cross-node smoother only when the node's record asks for smoothed normals.
    std::vector<uint32_t> smoothingGroups;
};

// Bundles what both geometry exports need for one scene node; ctx and record are references, so a
// job must not outlive the exportGeometry call that made it.
struct GeometryJob {
    ExportContext& ctx;
    INode* node;
    model::Node* parent;
    const lu::NodeRecord& record;
    MeshSource source;
    osg::Mat4d offset;
};

// One render node from the faces of one (sub-)material. Errors drop this
// render node only.
void buildRenderNode(GeometryJob& job, Mtl* material, const FaceSelection& selection,
                     std::vector<BuiltRenderNode>& built)
{
    // Read before the try block so the catch below can name the node.
    const std::string name = nameOf(job.node);
    try {
        RenderMeshOptions options;
        // Smoothing groups are compared while welding only when options exist and smoothNormals()
        // is nonzero.
        options.compareSmoothingGroups = job.ctx.options && job.ctx.options->smoothNormals() != 0;
        options.keepSmoothingGroups = job.record.smoothNormals;
        // A skinned node becomes a skin node: four bone weights per vertex,
        // its own bone in slot 0 and the skin's bones bound after the walk.
        std::unique_ptr<NodeSkin> skin = job.ctx.skins ? job.ctx.skins->skinOf(job.node) : nullptr;
        options.weights = skin.get();
        RenderMesh mesh;
        const char* nodeClass = skin ? "model::SkinNode" : "model::RenderNode";
        // A false result ends this render node without a message here.
        if (!createRenderMesh(*job.ctx.materials, job.source, material, selection, options, nodeClass, mesh))
            return;
        zy::Ref<model::BaseMeshRenderNode> node;
        if (skin)
            node = zy::makeRef<model::SkinNode>();
        else
            node = zy::makeRef<model::RenderNode>();
        node->setMaterial(mesh.material);
        // The throw is caught below, so a geometry that does not fit its material drops only this
        // render node.
        if (!node->setGeometry(std::move(mesh.vertices), std::move(mesh.indices)))
            ZY_THROW("Vertex array does not match the material's vertex format.");
        if (skin) {
            skin->finishNode(static_cast<model::SkinNode&>(*node), job.parent);
        } else {
            node->setPartControl(0, job.parent);
            node->transformPart(0, job.offset);
        }
        node->setName(name);
        // The check runs after the mesh is built, so a record carrying __VERSION__ drops every
        // render node of the node, one message per sub-material.
        if (job.record.properties.has("__VERSION__"))
            ZY_THROW("__VERSION__ property is official property, don't use it.");
        for (const zy::Ref<model::BaseProperty>& property : job.record.properties)
            node->addProperty(property);
        node->setPartArgument(0, job.record.damageArgument);
        // Appended only after every step succeeded, so a throw anywhere above leaves built
        // unchanged.
        built.push_back({std::move(node), std::move(mesh.smoothingGroups)});
    } catch (const std::exception& e) {
        ZYEXP_MESSAGE("%s Node: %s.", e.what(), name.c_str());
    }
}

// Every face corner its own vertex, positions only, in the render winding.
void exportCollisionShell(GeometryJob& job)
{
    const std::string name = nameOf(job.node);
    if (hasSkinModifier(job.node)) {
        ZYEXP_MESSAGE("You can't use morphing and skeletal animation in collision shell. Node: %s.", name.c_str());
        return;
    }
    try {
        Mesh& mesh = *job.source.mesh;
        model::VertexFormat format;
        format.setCount(model::ChannelPosition, 3);
        // No welding here: each face gets three vertices of its own. For example, 2 faces give 6
        // vertices, with face 1 using vertices 3 to 5.
        const uint32_t count = uint32_t(mesh.getNumFaces()) * 3;
        MeshCreator streams(format, count);
        std::vector<uint32_t> indices;
        indices.reserve(count);
        for (int f = 0; f < mesh.getNumFaces(); ++f) {
            const uint32_t first = uint32_t(f) * 3;
            for (int k = 0; k < 3; ++k) {
                const DWORD vertex = mesh.faces[f].v[kCornerFaceVertex[k]];
                // A bad vertex index throws and drops the whole shell, not just the face.
                if (vertex >= DWORD(mesh.getNumVerts()))
                    ZY_THROWF("Face %d uses vertex %u of %d.", f, unsigned(vertex), mesh.getNumVerts());
                CornerVertex corner;
                corner.position = &mesh.getVert(int(vertex)).x;
                streams.setVertex(first + uint32_t(k), corner);
            }
            // Passes the mirrored flag so the shell's winding follows the render meshes of a
            // mirrored node.
            appendCornerTriangle(indices, first, job.source.mirrored);
        }
        auto shell = zy::makeRef<model::ShellNode>();
        if (!shell->setGeometry(format, model::Vertices(count, streams.pack()), model::Indices(std::move(indices))))
            ZY_THROW("Vertex array does not match the shell's vertex format.");
        // Held in a unique_ptr until appendChild takes it, so an exception before that point frees
        // the transform.
        auto transform = std::make_unique<model::TransformNode>(job.offset);
        transform->setName(name);
        shell->setControl(transform.get());
        job.parent->appendChild(transform.release());
        shell->setName(name);
        job.ctx.root->addShellNode(shell);
    } catch (const std::exception& e) {
        ZYEXP_MESSAGE("%s Node: %s.", e.what(), name.c_str());
    }
}

} // namespace

void exportGeometry(ExportContext& ctx, INode* node, model::Node* parent, Object* object,
                    const lu::NodeRecord& record)
{
    const std::string name = nameOf(node);
    // Only a warning; the export goes on.
    if (record.hasFlag(lu::kIkBone))
        ZYEXP_MESSAGE("You should use type 'ik_bone' only in bones. Node '%s'.", name.c_str());
    // Any flag other than renderable or collision_shell stops the whole node, shell included; for
    // example, renderable plus any other flag exports nothing.
    if (record.flags & ~uint32_t(lu::kRenderable | lu::kCollisionShell)) {
        ZYEXP_MESSAGE("Unknown flag in node %s. Expected 'renderable' or/and 'collision_shell'.", name.c_str());
        return;
    }
    TriMeshOf tri(object, ctx.time);
    Mesh* mesh = tri.mesh();
    // Empty meshes are skipped silently.
    if (!mesh || mesh->getNumFaces() <= 0 || mesh->getNumVerts() <= 0)
        return;
    GeometryJob job{ctx, node, parent, record, {node, mesh, isMirroring(node->GetObjectTM(ctx.time))},
                    objectOffset(node, ctx.time)};

    if (record.hasFlag(lu::kCollisionShell))
        exportCollisionShell(job);
    // The shell comes first; a render mesh follows only when the node is renderable or has no
    // flags at all. For example, collision_shell alone gives a shell and no render node, and no
    // flags give a render node only.
    if (!record.hasFlag(lu::kRenderable) && record.flags != 0)
        return;
    Mtl* material = node->GetMtl();
    if (!material)
        return; // a mesh without material exports no render mesh
    std::vector<BuiltRenderNode> built;
    // Each non-null sub-material gets its own render node from the faces that FaceSelection{count,
    // i} picks; a null slot is skipped.
    if (material->ClassID() == MULTI_CLASS_ID) {
        const int count = material->NumSubMtls();
        for (int i = 0; i < count; ++i)
            if (Mtl* sub = material->GetSubMtl(i))
                buildRenderNode(job, sub, FaceSelection{count, i}, built);
    } else {
        buildRenderNode(job, material, FaceSelection{}, built);
    }
    // Render nodes reach the root only after all sub-materials are built; the smoothing groups are
    // moved into the smoother, so b keeps none afterwards.
    for (BuiltRenderNode& b : built) {
        ctx.root->addRenderNode(b.node);
        if (record.smoothNormals && ctx.smoother)
            ctx.smoother->registerNode(b.node, std::move(b.smoothingGroups));
    }
}

} // namespace zyexp
