/*
 * Builds fake omni and spot light render nodes from scene nodes whose user properties name a
 * "light_type". exportFakeLightsOf reads the settings and picks a path by object kind. A shape
 * gives one light per distinct end point of its pieces, hung on a new transform node (the object
 * offset) under parent, and is animated by sampled brightness curves "l1", "l2", ... when "arg" is
 * set. Any other object must be a flat textured two-face quad and gives one light controlled by
 * parent. Each made node takes the scene node's name and a material from the context's cache, and
 * joins the root's render nodes.
 */
#include "FakeLightsExporter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "ExportState.h"
#include "FakeLightsNodes.h"
#include "HostMath.h"
#include "HostObjects.h"
#include "MtlKeeper.h"
#include "NodeRecord.h"
#include "Property.h"
#include "RootNode.h"
#include "SceneAccess.h"
#include "Util.h"
#include "transforms/TransformNode.h"

namespace zyexp {

namespace {

// Texture coordinates that say "not set" for the back side of a spot.
constexpr float kUnsetCoordinate = 3.1416f;
// Tolerance for comparing face normals and texture coordinates.
constexpr float kFlatness = 1e-5f;
// Two shape points closer than this on every axis count as one light.
constexpr double kSamePosition = 1e-10;
// Brightness samples per light, spread evenly over key time 0 to 1.
constexpr int kSamples = 128;

enum class FakeKind { Omni, Spot };

struct FakeSettings {
    FakeKind kind = FakeKind::Omni;
    float size = 0;
    osg::Vec2f lowerLeft{0, 0};
    osg::Vec2f upperRight{0, 0};
    // -1 means no argument, so a shape's lights stay static; only a non-negative value animates
    // them.
    float argument = -1;
};

// Texture v runs the other way in the model, so v becomes 1 - v: (0.2, 0.3) gives (0.2, 0.7).
osg::Vec2f flipV(const osg::Vec2f& uv) { return {uv[0], 1.0f - uv[1]}; }

osg::Vec2f vec2Property(const lu::NodeRecord& record, const char* name, const osg::Vec2f& otherwise)
{
    // The fallback is set first, so a missing property leaves it in place.
    osg::Vec2f value = otherwise;
    record.properties.getVec2f(name, value);
    return value;
}

// The light type and the user properties every kind reads; false when the node
// makes no fake light.
bool readSettings(INode* node, const lu::NodeRecord& record, FakeSettings& out)
{
    zy::string type;
    // A node without "light_type" makes no fake light and gives no message; an unknown type gives
    // a message.
    if (!record.properties.getString("light_type", type))
        return false;
    if (type == "omni")
        out.kind = FakeKind::Omni;
    else if (type == "spot")
        out.kind = FakeKind::Spot;
    else {
        ZYEXP_MESSAGE("Unknown light type in node: %s.", nodeName(node).c_str());
        return false;
    }
    // Without these properties, size stays 0 and the argument -1, the values FakeSettings starts
    // with.
    record.properties.getFloat("size", out.size);
    record.properties.getFloat("arg", out.argument);
    out.lowerLeft = flipV(vec2Property(record, "tex_coords_lb", {0, 0}));
    out.upperRight = flipV(vec2Property(record, "tex_coords_rt", {0, 0}));
    return true;
}

osg::Vec3d vec(const Point3& p) { return {double(p.x), double(p.y), double(p.z)}; }

osg::Vec3d normalised(const osg::Vec3d& v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0) || !std::isfinite(length))
        return {0, 0, 0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

const char* className(FakeKind kind, bool animated)
{
    if (animated)
        return kind == FakeKind::Omni ? "model::AnimatedFakeOmniLightsNode" : "model::AnimatedFakeSpotLightsNode";
    return kind == FakeKind::Omni ? "model::FakeOmniLightsNode" : "model::FakeSpotLightsNode";
}

// What a flat textured quad says about its light.
struct Quad {
    osg::Vec3d position;  // in the node's own space
    osg::Vec3f direction; // in the node's own space
    float size = 0;
    osg::Vec2f lowerLeft;
    osg::Vec2f upperRight;
    zy::Ref<model::PropertiesSet> material;
};

// Checks that the mesh is a flat two-face, four-vertex quad with texture channel 1 and a single
// material, then measures position, direction, size and texture rectangle; each failed check logs
// the node name and answers false.
bool analyseQuad(ExportState& state, INode* node, Object* object, const char* nodeClass, Quad& quad)
{
    const zy::string name = nodeName(node);
    const TimeValue t = state.ctx.time;
    TriMeshOf tri(object, t);
    Mesh* mesh = tri.mesh();
    if (!mesh || mesh->getNumVerts() != 4 || mesh->getNumFaces() != 2) {
        ZYEXP_MESSAGE("Fake light must be rectangle! Node: %s.", name.c_str());
        return false;
    }
    if (mesh->getNumMaps() <= 1) {
        ZYEXP_MESSAGE("Fake light must have 1 texture channel! Node: %s.", name.c_str());
        return false;
    }
    if (!mesh->mapSupport(1) || mesh->getNumMapVerts(1) <= 0 || !mesh->mapFaces(1)) {
        ZYEXP_MESSAGE("Somthing wrong with texture channel! Node: %s.", name.c_str());
        return false;
    }
    Mtl* mtl = node->GetMtl();
    // exportFakeLightsOf has already made sure the material is not null.
    if (mtl->ClassID() == MULTI_CLASS_ID) {
        ZYEXP_MESSAGE("Multimesh isn't supported! Node: %s.", name.c_str());
        return false;
    }
    // The cache is asked with the mesh kind and the static class name, even for animated kinds.
    quad.material = state.ctx.materials->getMaterial(mtl, ObjectKindMesh, nodeClass, node);
    if (!quad.material) {
        ZYEXP_MESSAGE("Can't create material! Node: %s.", name.c_str());
        return false;
    }
    const Point3 n0 = mesh->FaceNormal(0, true);
    const Point3 n1 = mesh->FaceNormal(1, true);
    // Each component of the two face normals must agree within kFlatness, so both triangles lie in
    // one plane.
    if (std::fabs(n0.x - n1.x) > kFlatness || std::fabs(n0.y - n1.y) > kFlatness || std::fabs(n0.z - n1.z) > kFlatness) {
        ZYEXP_MESSAGE("Fake light mesh must be flat! Node: %s.", name.c_str());
        return false;
    }

    // The light hangs on the node's model node: its position is taken into the
    // node's space with the object offset only (the model node holds the rest).
    const osg::Vec3d centre = (vec(mesh->FaceCenter(0)) + vec(mesh->FaceCenter(1))) * 0.5;
    quad.position = objectOffset(node, t).transformPoint(centre);

    const osg::Mat4d objectTM = toMat4d(node->GetObjectTM(t));
    // The first face normal goes through the object and conversion matrices to a model-space
    // direction opposite the normal; the next step expresses that direction in the node's own
    // model space.
    const osg::Vec3d modelDirection = lightDirection(vec(n0), objectTM * state.ctx.conversion);
    quad.direction = localDirection(modelDirection, toMat4d(node->GetNodeTM(t)) * state.ctx.conversion);

    // The longest distance between any two of the four corners in host world space is taken as the
    // quad's diagonal.
    double diagonal = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const osg::Vec3d d = objectTM.transformPoint(vec(mesh->getVert(a))) -
                                 objectTM.transformPoint(vec(mesh->getVert(b)));
            diagonal = std::max(diagonal, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        }
    // Half the diagonal over √2 is half the side of a square: side 2 gives a diagonal of about
    // 2.83 and a size of 1.
    quad.size = float(diagonal * 0.5 / std::sqrt(2.0));

    // The bounds of all channel-1 vertices, with v flipped, give the texture rectangle.
    float minU = INFINITY, minV = INFINITY, maxU = -INFINITY, maxV = -INFINITY;
    const UVVert* tverts = mesh->mapVerts(1);
    for (int i = 0; i < mesh->getNumMapVerts(1); ++i) {
        const float u = tverts[i].x, v = 1.0f - tverts[i].y;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    quad.lowerLeft = {minU, minV};
    quad.upperRight = {maxU, maxV};
    return true;
}

bool unsetBack(const osg::Vec2f& uv)
{
    // True when u lies within kFlatness of kUnsetCoordinate and v within kFlatness of u, which is
    // how a missing back property reads.
    return std::fabs(uv[0] - kUnsetCoordinate) <= kFlatness && std::fabs(uv[1] - uv[0]) <= kFlatness;
}

template <class Made>
void finish(ExportState& state, INode* node, zy::Ref<Made> made, zy::Ref<model::PropertiesSet> material)
{
    made->setName(nodeName(node));
    made->setMaterial(std::move(material));
    state.ctx.root->addRenderNode(made);
}

void exportMeshLight(ExportState& state, INode* node, model::Node* parent, Object* object, const FakeSettings& settings,
                     const lu::NodeRecord& record)
{
    Quad quad;
    if (!analyseQuad(state, node, object, className(settings.kind, false), quad))
        return;
    // An omni takes its texture rectangle and size from the user properties; a spot uses the
    // values analyseQuad measured on the mesh.
    if (settings.kind == FakeKind::Omni) {
        auto made = zy::makeRef<model::FakeOmniLightsNode>();
        // The single control points at the node's model node, so the light moves with it.
        made->lightList().control(0).node = parent;
        model::FakeOmniLight light;
        light.position = quad.position;
        light.lowerLeft = settings.lowerLeft;
        light.upperRight = settings.upperRight;
        light.size = settings.size;
        made->lightList().addLight(light);
        finish(state, node, made, quad.material);
        return;
    }
    auto made = zy::makeRef<model::FakeSpotLightsNode>();
    made->lightList().control(0).node = parent;
    made->lightList().control(0).direction = quad.direction;
    model::FakeSpotLight light;
    light.position = quad.position;
    light.lowerLeft = quad.lowerLeft;
    light.upperRight = quad.upperRight;
    light.size = quad.size;
    const osg::Vec2f backLowerLeft = vec2Property(record, "tex_coords_lb_back", {kUnsetCoordinate, kUnsetCoordinate});
    const osg::Vec2f backUpperRight = vec2Property(record, "tex_coords_rt_back", {kUnsetCoordinate, kUnsetCoordinate});
    // The back side is used only when both back corners were given; the flipped values are stored
    // either way.
    light.backUsed = !unsetBack(backLowerLeft) && !unsetBack(backUpperRight);
    light.backLowerLeft = flipV(backLowerLeft);
    light.backUpperRight = flipV(backUpperRight);
    made->lightList().addLight(light);
    finish(state, node, made, quad.material);
}

// Every distinct end point of the shape's pieces, in curve and piece order
// (object space). Points are found by x first, so the search stays short.
std::vector<osg::Vec3d> shapeLightPositions(ShapeObject* shape, TimeValue t)
{
    std::vector<osg::Vec3d> points;
    std::multimap<double, size_t> byX;
    auto add = [&](const Point3& p) {
        const osg::Vec3d v = vec(p);
        // Candidates are the points whose x lies within kSamePosition; one whose y and z are also
        // that close is the same light and is skipped. Points (1,0,0) and (1,0,0) give one light,
        // while (1,0,0) and (1,1,0) give two.
        for (auto it = byX.lower_bound(v[0] - kSamePosition); it != byX.end() && it->first <= v[0] + kSamePosition; ++it) {
            const osg::Vec3d& q = points[it->second];
            if (std::fabs(q[1] - v[1]) <= kSamePosition && std::fabs(q[2] - v[2]) <= kSamePosition)
                return;
        }
        byX.emplace(v[0], points.size());
        points.push_back(v);
    };
    const int curves = shape->NumberOfCurves(t);
    for (int c = 0; c < curves; ++c) {
        const int pieces = shape->NumberOfPieces(t, c);
        for (int p = 0; p < pieces; ++p) {
            // Each piece adds its start and its end, so an end shared by two neighbouring pieces
            // becomes one light.
            add(shape->InterpPiece3D(t, c, p, 0.0f));
            add(shape->InterpPiece3D(t, c, p, 1.0f));
        }
    }
    return points;
}

// The model-space direction of a shape's spot lights from its "lights_direction"
// point helper; false (with a message) when it has none.
bool shapeDirection(ExportState& state, INode* node, osg::Vec3d& direction)
{
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        // The first child whose name contains "lights_direction" and that is a point helper gives
        // the direction.
        if (!child || nodeName(child).find("lights_direction") == zy::string::npos)
            continue;
        Object* obj = child->EvalWorldState(0).obj;
        if (!obj || obj->ClassID() != POINTHELP_CLASS_ID)
            continue;
        // The helper's x axis at time 0 is put into model space, made unit length and reversed.
        const osg::Vec3d n = normalised(state.ctx.conversion.transformVector(vec(child->GetNodeTM(0).GetRow(0))));
        direction = {-n[0], -n[1], -n[2]};
        return true;
    }
    ZYEXP_MESSAGE("Can't find direction point for node: %s.", nodeName(node).c_str());
    direction = {0, 0, 0};
    return false;
}

// 128 samples of each light's brightness curve "l1", "l2", ...; false (with a
// message) when a light has none.
bool brightnessSamples(INode* node, const lu::NodeRecord& record, size_t lights, std::vector<float>& samples)
{
    // Samples hold 128 values per light, one light after another; the first position reads curve
    // "l1".
    samples.reserve(lights * kSamples);
    for (size_t i = 1; i <= lights; ++i) {
        const zy::string name = "l" + std::to_string(i);
        auto* curve = dynamic_cast<model::AnimatedProperty<float>*>(
            record.animatedProperties.find(name, model::ValueKind::Float));
        if (!curve || curve->keys().empty()) {
            ZYEXP_MESSAGE("Can't read animation keys for node: %s.", nodeName(node).c_str());
            return false;
        }
        const auto& keys = curve->keys();
        for (int k = 0; k < kSamples; ++k) {
            // k/127 spreads the samples over 0 to 1 inclusive: k = 0 reads time 0 and k = 127
            // reads time 1. Each value blends the two keys around that time linearly by the span's
            // weight.
            const double at = double(k) * (1.0 / 127.0);
            const model::KeySpan span = model::findKeySpan(keys, at);
            samples.push_back(float(double(keys[span.lo].value) * (1.0 - span.weight) +
                                    double(keys[span.hi].value) * span.weight));
        }
    }
    return true;
}

template <class Node, class Light>
void fillShapeLights(Node& made, const std::vector<osg::Vec3d>& positions, const FakeSettings& settings,
                     model::Node* control)
{
    made.lightList().control(0).node = control;
    std::vector<Light> lights;
    for (const osg::Vec3d& p : positions) {
        Light light;
        light.position = p;
        light.lowerLeft = settings.lowerLeft;
        light.upperRight = settings.upperRight;
        light.size = settings.size;
        lights.push_back(light);
    }
    made.lightList().setLights(std::move(lights));
}

template <class Static, class Animated, class Light>
zy::Ref<Static> makeShapeNode(const std::vector<osg::Vec3d>& positions, const FakeSettings& settings,
                              model::Node* control, std::vector<float>* samples)
{
    if (!samples) {
        auto made = zy::makeRef<Static>();
        fillShapeLights<Static, Light>(*made, positions, settings, control);
        return made;
    }
    auto made = zy::makeRef<Animated>();
    // The animated node is filled through its static base type, then given its argument and
    // samples.
    fillShapeLights<Static, Light>(*made, positions, settings, control);
    made->setArgument(int32_t(settings.argument));
    made->setSamples(std::move(*samples));
    return made;
}

void exportShapeLights(ExportState& state, INode* node, model::Node* parent, Object* object,
                       const FakeSettings& settings, const lu::NodeRecord& record)
{
    const TimeValue t = state.ctx.time;
    const std::vector<osg::Vec3d> positions = shapeLightPositions(static_cast<ShapeObject*>(object), t);
    osg::Vec3d direction{0, 0, 0};
    // A spot without a direction helper keeps a zero direction and is still exported.
    if (settings.kind == FakeKind::Spot)
        shapeDirection(state, node, direction);

    const bool animated = settings.argument >= 0;
    std::vector<float> samples;
    // Animated lights need one brightness curve per position; one missing curve drops the whole
    // node.
    if (animated && !brightnessSamples(node, record, positions.size(), samples))
        return;
    zy::Ref<model::PropertiesSet> material =
        state.ctx.materials->getMaterial(node->GetMtl(), ObjectKindSpline, className(settings.kind, animated), node);
    if (!material)
        return;
    if (animated) {
        // The renamed material is a new set built from the cached one, so the cached set keeps its
        // name for other nodes.
        material = zy::makeRef<model::PropertiesSet>(*material);
        material->setMaterialName(settings.kind == FakeKind::Omni ? "animated_fake_omni_lights2"
                                                                  : "animated_fake_spot_lights2");
    }

    // The lights hang on the node's object offset below its model node.
    auto transform = std::make_unique<model::TransformNode>(objectOffset(node, t));
    transform->setName(nodeName(node));
    model::Node* control = transform.get();
    parent->appendChild(transform.release());

    std::vector<float>* animation = animated ? &samples : nullptr;
    if (settings.kind == FakeKind::Omni) {
        finish(state, node,
               makeShapeNode<model::FakeOmniLightsNode, model::AnimatedFakeOmniLightsNode, model::FakeOmniLight>(
                   positions, settings, control, animation),
               material);
        return;
    }
    auto made = makeShapeNode<model::FakeSpotLightsNode, model::AnimatedFakeSpotLightsNode, model::FakeSpotLight>(
        positions, settings, control, animation);
    // The model-space direction is expressed in the object's own space, the space of the transform
    // hung below the model node.
    made->lightList().control(0).direction =
        localDirection(direction, toMat4d(node->GetObjectTM(t)) * state.ctx.conversion);
    finish(state, node, made, material);
}

} // namespace

namespace {

// The upper-left 3 × 3 of m with each column scaled to unit length; false when
// a column is zero or the scaled block is singular (|det| < 1e-5), so that the
// test does not depend on the matrix's overall scale.
bool unitColumns(const osg::Mat4d& m, osg::Mat4d& out)
{
    out = osg::Mat4d::zero();
    for (int c = 0; c < 3; ++c) {
        const double length = std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
        if (!(length > 0) || !std::isfinite(length))
            return false;
        for (int r = 0; r < 3; ++r)
            out(r, c) = m(r, c) / length;
    }
    out(3, 3) = 1;
    return std::fabs(out.determinant()) >= 1e-5;
}

} // namespace

osg::Vec3d lightDirection(const osg::Vec3d& v, const osg::Mat4d& m)
{
    osg::Mat4d unit;
    if (!unitColumns(m, unit))
        return {0, 0, 0};
    // The inverse transpose of the unit-column block carries a normal through rotation and shear
    // without the axis scales. The result is normalised and reversed, so a normal along +z gives a
    // direction along -z.
    const osg::Vec3d n = normalised(unit.inverse().transposed().transformVector(v));
    return {-n[0], -n[1], -n[2]};
}

osg::Vec3f localDirection(const osg::Vec3d& direction, const osg::Mat4d& world)
{
    osg::Mat4d unit;
    // unit serves only as the test for a degenerate matrix; the direction is turned by world
    // itself, and normalised removes the length.
    if (!unitColumns(world, unit))
        return {0, 0, 0};
    // d × N = direction up to length, where N = inverse transpose: d = direction × transpose(world).
    const osg::Vec3d d = normalised(world.transposed().transformVector(direction));
    return {float(d[0]), float(d[1]), float(d[2])};
}

void exportFakeLightsOf(ExportState& state, INode* node, model::Node* parent, Object* object,
                        const lu::NodeRecord& record)
{
    // A node without a material makes no fake light and gives no message.
    if (!node->GetMtl())
        return;
    FakeSettings settings;
    if (!readSettings(node, record, settings))
        return;
    // A shape object gives one light per end point; any other object must be the quad mesh.
    if (object->SuperClassID() == SHAPE_CLASS_ID)
        exportShapeLights(state, node, parent, object, settings, record);
    else
        exportMeshLight(state, node, parent, object, settings, record);
}

} // namespace zyexp
