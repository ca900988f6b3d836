/*
 * Validates a decoded ZYM model description and collects every problem found, each with a byte
 * offset into the file and, for problems in a record, a label made of the class's short name and
 * the node's name. checkFile decodes the bytes with FileReader; a decoding failure becomes a
 * single problem at the reader's failure offset, and otherwise the description goes to
 * checkDescription. Checker::run visits the header fields, root record, boxes, materials, tree,
 * connectors, shells, lights and render nodes in that order, appending to one list, then sorts it
 * by offset. Checking never stops at the first problem, though most loops report only the first
 * bad element of a list.
 */
#include "zym/Checker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "zym/Arguments.h"
#include "zym/FileReader.h"
#include "zym/Names.h"

namespace zym {
namespace {

// Maps a class to the category mask its header must carry: render classes 1, connector 2, light
// node 4, shell classes 16, anything else 0. The predicates are tested in this order, so the first
// one that matches wins.
std::uint32_t expectedCategory(Kind kind)
{
    if (isRenderKind(kind))
        return 1;
    if (kind == Kind::Connector)
        return 2;
    if (kind == Kind::LightNode)
        return 4;
    if (isShellKind(kind))
        return 16;
    return 0;
}

// The class name a writer chooses for an argument-animated node from its tracks.
Kind effectiveAnimationKind(const TreeNode& n)
{
    if (n.kind == Kind::ArgAnimatedBone)
        return Kind::ArgAnimatedBone;
    const bool positions = !n.animation.positionTracks.empty();
    const bool rotations = !n.animation.rotationTracks.empty();
    const bool scales = !n.animation.scaleTracks.empty();
    if (!positions && !rotations)
        return Kind::ArgScaleNode;
    if (rotations && !positions && !scales)
        return Kind::ArgRotationNode;
    if (positions && !rotations && !scales)
        return Kind::ArgPositionNode;
    return Kind::ArgAnimationNode;
}

// Code 0 when the largest index is below 256, 1 below 65536, otherwise 2; an empty list gives 0.
// For example, a largest index of 300 needs code 1. checkGeometry turns the code into a byte width
// of 1, 2 or 4.
std::uint8_t minimalWidthCode(const std::vector<std::uint32_t>& values)
{
    const std::uint32_t top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return top < 256 ? 0 : top < 65536 ? 1 : 2;
}

// Floats per vertex: the sum of all entries of the format, e.g. 4+3+2 = 9 for a format of
// 4,3,0,0,2 with zeros after.
std::uint32_t stride(const VertexFormat& format)
{
    std::uint32_t sum = 0;
    for (std::uint8_t c : format)
        sum += c;
    return sum;
}

// Holds a reference to the description, which must outlive it; run moves problems_ out, so a
// Checker yields its list once.
class Checker {
public:
    explicit Checker(const Description& d) : d_(d) {}

    std::vector<Problem> run()
    {
        checkHeaderFields();
        checkRecord(d_.root);
        checkBoxes();
        for (const Material& m : d_.root.materials) {
            checkMaterial(m);
            checkProperties(d_.root, m.uniforms);
            checkProperties(d_.root, m.animatedUniforms);
        }
        checkTree();
        for (const Connector& c : d_.connectors) {
            checkRecord(c);
            checkProperties(c, c.connectorProperties);
            checkCategory(c);
            checkRef(c.control, "connector control");
        }
        for (const Shell& s : d_.shells)
            checkShell(s);
        for (const Light& l : d_.lights) {
            checkRecord(l);
            checkProperties(l, l.lightProperties);
            if (l.type > 1)
                add(l, l.control.offset + 4, zy::format("light type %u is neither 0 (omni) nor 1 (spot)", l.type));
            checkCategory(l);
            checkRef(l.control, "light control");
        }
        for (const RenderItem& r : d_.renderNodes)
            checkRenderItem(r);
        // The census needs every render node's material; a bad reference is reported on its own.
        const bool materialsKnown = std::all_of(d_.renderNodes.begin(), d_.renderNodes.end(), [&](const RenderItem& r) {
            return r.material < d_.root.materials.size();
        });
        // The argument-count comparison is skipped entirely when any render node names a material
        // that does not exist.
        const std::uint32_t expected = expectedArgumentCount(d_);
        if (materialsKnown && d_.root.argumentCount != expected)
            add(d_.root.argumentCountOffset,
                zy::format("argument count %u, but the file uses arguments up to %u", d_.root.argumentCount,
                           expected));
        // A stable sort keeps problems at the same offset in the order they were found.
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
        return std::move(problems_);
    }

private:
    // The header-less overload is for file-level problems and leaves the label empty.
    void add(std::uint64_t offset, std::string message) { problems_.push_back({offset, std::move(message), {}}); }
    void add(const NodeHeader& h, std::uint64_t offset, std::string message)
    {
        problems_.push_back({offset, std::move(message), label(h)});
    }

    std::string label(const NodeHeader& h) const
    {
        return zy::format("%s '%s'", std::string(shortClassName(h.kind)).c_str(), h.name.c_str());
    }

    void checkHeaderFields()
    {
        if (d_.invalidTextOffset)
            add(*d_.invalidTextOffset, "a string of the file is not UTF-8");
        // The reserved field is the 4 bytes just before the argument count.
        if (d_.root.reserved != 0)
            add(d_.root.argumentCountOffset - 4, "the reserved field behind the materials is not 0");
    }

    void checkBoxes()
    {
        // The three boxes lie back to back from boxesOffset, 48 bytes each (six 8-byte values), so
        // box b is reported at boxesOffset + 48*b.
        const char* names[] = {"bounding box", "user box", "light box"};
        const Box* boxes[] = {&d_.root.boundingBox, &d_.root.userBox, &d_.root.lightBox};
        for (int b = 0; b < 3; ++b) {
            const Box& box = *boxes[b];
            const std::uint64_t at = d_.root.boxesOffset + b * 48;
            // At most one problem per box, in priority order: not finite, then not exactly a
            // float, then unordered. The empty box, FLT_MAX as minimum and -FLT_MAX as maximum on
            // every axis, passes although it is unordered.
            bool finite = true, single = true, ordered = true, empty = true;
            for (int c = 0; c < 3; ++c) {
                for (double v : {box.min[c], box.max[c]}) {
                    finite = finite && std::isfinite(v);
                    // A value counts as single precision only if it survives a round trip through
                    // float unchanged.
                    single = single && double(float(v)) == v;
                }
                ordered = ordered && box.min[c] <= box.max[c];
                empty = empty && box.min[c] == double(FLT_MAX) && box.max[c] == -double(FLT_MAX);
            }
            if (!finite)
                add(at, zy::format("the %s has a value that is not finite", names[b]));
            else if (!single)
                add(at, zy::format("the %s has a value that is not a single-precision number", names[b]));
            else if (!ordered && !empty)
                add(at, zy::format("the %s is neither valid (minimum <= maximum) nor empty", names[b]));
        }
    }

    void checkMaterial(const Material& m)
    {
        // Ten keys, plus one each for billboard and decal; for example, a billboard material
        // without decal must have 11.
        const std::uint32_t keys = 10 + (m.billboard ? 1 : 0) + (m.decal ? 1 : 0);
        if (m.keyCount != keys)
            add(m.offset, zy::format("material key count %u, but it has %u entries", m.keyCount, keys));
        if (m.depthBias > 1)
            add(m.offset, zy::format("material '%s': depth bias %u is not 0 or 1", m.name.c_str(), m.depthBias));
        // Mask 0x05 allows only bits 0 and 2, so 0, 1, 4 and 5 pass.
        if (m.shadows & ~0x05u)
            add(m.offset, zy::format("material '%s': shadow byte %u has bits other than 0 and 2", m.name.c_str(),
                                     m.shadows));
        // Slots must rise strictly, so a repeated slot is also reported, once per offending pair.
        for (std::size_t i = 1; i < m.textures.size(); ++i)
            if (m.textures[i].slot <= m.textures[i - 1].slot)
                add(m.offset, zy::format("material '%s': texture slots are not in ascending order",
                                         m.name.c_str()));
    }

    void checkCategory(const NodeHeader& h)
    {
        const std::uint32_t expected = expectedCategory(h.kind);
        // The reported offset is that of the mask itself, 8 bytes plus the name's length past the
        // start of the record.
        if (h.category != expected)
            add(h, h.offset + 8 + h.name.size(),
                zy::format("category mask %u, its class has %u", h.category, expected));
    }

    void checkRef(const NodeRef& ref, const char* what)
    {
        if (ref.index >= d_.nodes.size())
            add(ref.offset, zy::format("%s index %u is past the %zu tree nodes", what, ref.index, d_.nodes.size()));
    }

    void checkTree()
    {
        // With no nodes at all, nothing else in the tree is checked.
        if (d_.nodes.empty()) {
            add(d_.nodeCountOffset, "the tree has no top node");
            return;
        }
        // path is a stack of ancestors. Each node pops entries until its parent is on top, and if
        // the parent is not found it is not an ancestor of the previous node, so the order is not
        // pre-order. For example, with parents -1,0,1,0, node 3 pops 2 and 1 and finds 0.
        std::vector<std::uint32_t> path; // the current node and its ancestors
        std::vector<std::uint32_t> children(d_.nodes.size(), 0);
        for (std::uint32_t i = 0; i < d_.nodes.size(); ++i) {
            const TreeNode& n = d_.nodes[i];
            checkCategory(n);
            checkTreeNode(n);
            if (i == 0) {
                if (n.parent != -1)
                    add(n.parentOffset, zy::format("the top node's parent index is %d, not -1", n.parent));
                path.push_back(0);
                continue;
            }
            while (!path.empty() && std::int64_t(path.back()) != n.parent)
                path.pop_back();
            if (path.empty()) {
                add(n.parentOffset, zy::format("parent index %d of node %u is not in pre-order", n.parent, i));
                // After a bad link the stack restarts at the top node so later nodes can still be
                // checked; the bad link adds to no child count.
                path.push_back(0);
            } else {
                ++children[path.back()];
            }
            path.push_back(i);
        }
        for (std::uint32_t i = 0; i < d_.nodes.size(); ++i) {
            const TreeNode& n = d_.nodes[i];
            // A LOD node needs exactly one range per child counted above.
            if (n.kind == Kind::LodNode && n.lodRanges.size() != children[i])
                add(n, n.offset, zy::format("%zu ranges for %u children", n.lodRanges.size(), children[i]));
        }
    }

    // The checks every record's header and own properties get.
    void checkRecord(const NodeHeader& h)
    {
        checkProperties(h, h.properties);
        checkRevision(h);
    }

    // "__VERSION__" is the revision the classes that have one put in their
    // own list (other classes may carry one of any value).
    void checkRevision(const NodeHeader& h)
    {
        // A revision of 0 means the class carries none, so its properties are not checked for
        // "__VERSION__".
        const std::uint32_t revision = classRevision(h.kind);
        if (revision == 0)
            return;
        // found counts every "__VERSION__" entry, valid or not, so each duplicate is reported and
        // a wrong entry still suppresses the "missing" report.
        std::size_t found = 0;
        for (const Property& p : h.properties) {
            if (p.name != "__VERSION__")
                continue;
            if (found > 0)
                add(h, p.offset, "a second \"__VERSION__\" property");
            else if (p.type != PropertyType::UInt)
                add(h, p.offset, zy::format("\"__VERSION__\" is a %s property, an unsigned integer %u is expected",
                                            std::string(propertyTypeTag(p.type)).c_str(), revision));
            else if (p.uintValue != revision)
                add(h, p.offset, zy::format("\"__VERSION__\" is %u, its class has revision %u", p.uintValue,
                                            revision));
            ++found;
        }
        if (found == 0)
            add(h, h.offset, zy::format("no \"__VERSION__\" property (revision %u expected)", revision));
    }

    // Times must never decrease; the negated <= also flags a NaN time. Only the first disorder per
    // property is reported.
    void checkProperties(const NodeHeader& h, const std::vector<Property>& list)
    {
        for (const Property& p : list)
            for (std::size_t k = 1; k < p.keys.size(); ++k)
                if (!(p.keys[k - 1].time <= p.keys[k].time)) {
                    add(h, p.offset, zy::format("property '%s': key %zu at time %g follows time %g (keys are sorted by time)",
                                                p.name.c_str(), k, p.keys[k].time, p.keys[k - 1].time));
                    break;
                }
    }

    // Keys are pairs with the time in first; the same ordering rule applies, with one report per
    // track.
    template <class Keys>
    void checkKeyTimes(const TreeNode& n, const Keys& keys, const char* what)
    {
        for (std::size_t k = 1; k < keys.size(); ++k)
            if (!(keys[k - 1].first <= keys[k].first)) {
                add(n, n.offset, zy::format("%s key %zu at time %g follows time %g (keys are sorted by time)", what, k,
                                            keys[k].first, keys[k - 1].first));
                return;
            }
    }

    void checkTreeNode(const TreeNode& n)
    {
        checkRecord(n);
        for (const PositionTrack& t : n.animation.positionTracks)
            checkKeyTimes(n, t.keys, "position");
        for (const RotationTrack& t : n.animation.rotationTracks)
            checkKeyTimes(n, t.keys, "rotation");
        for (const ScaleTrack& t : n.animation.scaleTracks) {
            checkKeyTimes(n, t.orientationKeys, "scale orientation");
            checkKeyTimes(n, t.scaleKeys, "scale");
        }
        // Class-versus-tracks and missing-argument checks apply only to argument-animated classes.
        if (!isArgAnimationKind(n.kind))
            return;
        const Kind effective = effectiveAnimationKind(n);
        if (effective != n.kind)
            add(n, n.offset, zy::format("written as \"%s\", its tracks make it \"%s\"",
                                     std::string(className(n.kind)).c_str(),
                                     std::string(className(effective)).c_str()));
        // Each track with argument -1 is reported separately, all of them at the node's own
        // offset.
        auto invalid = [&](const char* what) {
            add(n, n.offset, zy::format("a %s track without argument", what));
        };
        for (const PositionTrack& t : n.animation.positionTracks)
            if (t.argument == -1)
                invalid("position");
        for (const RotationTrack& t : n.animation.rotationTracks)
            if (t.argument == -1)
                invalid("rotation");
        for (const ScaleTrack& t : n.animation.scaleTracks)
            if (t.argument == -1)
                invalid("scale");
    }

    // parts: the part count of a render or number node, whose fourth position
    // component numbers the vertex's part; 0 for other geometry.
    void checkGeometry(const NodeHeader& h, const VertexFormat& format, const Vertices& v, const Indices& ix,
                       std::size_t parts = 0)
    {
        checkPrimitive(h, ix);
        // At most the first three components are position values that must be finite. The fourth
        // one is read as a part number only when the node has parts and the format gives the
        // position at least four components.
        const std::uint32_t positions = std::min<std::uint32_t>(format[0], 3);
        const bool partNumbers = parts > 0 && format[0] >= 4;
        // Values are scanned only when the stored width matches the format; otherwise stepping by
        // the wrong width would misread them, and the mismatch is reported below instead.
        if (v.components == stride(format))
            for (std::uint32_t i = 0; i < v.count; ++i) {
                const float* vertex = v.values.data() + std::size_t(i) * v.components;
                // Vertex data starts 8 bytes into the block at 4 bytes per float; for example,
                // with 9 components, vertex 2 starts at offset + 8 + 72, and its part number lies
                // 12 bytes further.
                const std::uint64_t at = v.offset + 8 + std::uint64_t(i) * v.components * 4;
                if (!std::all_of(vertex, vertex + positions, [](float f) { return std::isfinite(f); })) {
                    add(h, at, zy::format("vertex %u has a position that is not a finite number", i));
                    break;
                }
                // The part number must be a whole number from 0 to parts - 1, so with one part
                // only 0 passes; NaN fails every comparison and is reported too.
                if (partNumbers && !(vertex[3] >= 0 && vertex[3] < float(parts) && vertex[3] == std::floor(vertex[3]))) {
                    add(h, at + 12, zy::format("vertex %u has part number %g, the node has parts 0 to %zu", i,
                                               double(vertex[3]), parts - 1));
                    break;
                }
            }
        // A block with no vertices must declare 0 components, whatever the format says.
        const std::uint32_t expected = v.count == 0 ? 0 : stride(format);
        if (v.components != expected)
            add(h, v.offset + 4, zy::format("%u components per vertex, its vertex format has %u", v.components, expected));
        const std::uint8_t minimal = minimalWidthCode(ix.values);
        if (ix.widthCode != minimal)
            add(h, ix.offset, zy::format("index width code %u, its largest index needs %u", ix.widthCode, minimal));
        // Index j lies at ix.offset + 9 + j*width, and only the first index past the vertex count
        // is reported.
        const std::uint64_t width = std::uint64_t(1) << ix.widthCode;
        for (std::size_t j = 0; j < ix.values.size(); ++j)
            if (ix.values[j] >= v.count) {
                add(h, ix.offset + 9 + j * width,
                    zy::format("index %zu is %u, past the %u vertices", j, ix.values[j], v.count));
                break;
            }
    }

    // Primitive types the engine draws, and the index counts they can take.
    void checkPrimitive(const NodeHeader& h, const Indices& ix)
    {
        // For example, 7 indices fail as a triangle list (7 % 3 != 0), and a fan of 2 fails;
        // points and a strip of 0 indices always fit.
        const std::size_t n = ix.values.size();
        bool fits = true;
        switch (ix.primitive) {
        case 0: break;                             // points
        case 1: fits = n % 2 == 0; break;          // lines
        case 2: fits = n != 1; break;              // line strip
        case 5: fits = n % 3 == 0; break;          // triangle list
        case 6:
        case 7: fits = n == 0 || n >= 3; break;    // triangle strip and fan
        // For an unknown primitive type the count is not checked.
        default:
            add(h, ix.offset + 5, zy::format("primitive type %u is none of 0, 1, 2, 5, 6 and 7", ix.primitive));
            return;
        }
        if (!fits)
            add(h, ix.offset + 5, zy::format("%zu indices do not make whole primitives of type %u", n, ix.primitive));
    }

    void checkShell(const Shell& s)
    {
        checkRecord(s);
        checkCategory(s);
        checkRef(s.control, "shell control");
        // Only ShellNode carries geometry; no parts are passed, so part numbers are not checked.
        if (s.kind == Kind::ShellNode)
            checkGeometry(s, s.vertexFormat, s.vertices, s.indices);
    }

    void checkRenderItem(const RenderItem& r)
    {
        checkRecord(r);
        checkCategory(r);
        // The reserved field is the 4 bytes just before the material index.
        if (r.reserved != 0)
            add(r, r.materialOffset - 4, "the reserved field before the material is not 0");
        const bool materialKnown = r.material < d_.root.materials.size();
        if (!materialKnown)
            add(r, r.materialOffset,
                zy::format("material %u is past the %zu materials", r.material, d_.root.materials.size()));
        // Fake-light nodes are checked only by checkFakeLights: no bones, parts or geometry.
        if (isFakeLightKind(r.kind)) {
            checkFakeLights(r);
            return;
        }
        for (const NodeRef& bone : r.bones) {
            checkRef(bone, "bone");
            if (bone.index < d_.nodes.size() && !isBoneKind(d_.nodes[bone.index].kind))
                add(r, bone.offset, zy::format("bone %u is a %s, not a bone", bone.index,
                                            std::string(shortClassName(d_.nodes[bone.index].kind)).c_str()));
        }
        // Parts must split the indices in order: each end must be at least the previous end and
        // within the index count, and the last end must equal that count. For example, with 12
        // indices, ends 6,4 report the 4, start stays 6 through max, and the coverage problem
        // follows.
        if (r.kind != Kind::SkinNode) {
            if (r.parts.empty())
                add(r, r.materialOffset + 4, "no parts");
            std::uint32_t start = 0;
            for (const Part& part : r.parts) {
                checkRef(part.control, "part control");
                if (part.end < start || part.end > r.indices.values.size())
                    add(r, part.control.offset + 4,
                        zy::format("part end %u is outside %u..%zu", part.end, start, r.indices.values.size()));
                start = std::max(start, part.end);
            }
            if (!r.parts.empty() && start != r.indices.values.size())
                add(r, r.materialOffset + 4,
                    zy::format("the parts cover %u of %zu indices", start, r.indices.values.size()));
        }
        // Geometry is checked only when the material exists, because the vertex format comes from
        // it; skin nodes pass 0 parts, so their part numbers are not checked.
        const VertexFormat format = materialKnown ? d_.root.materials[r.material].vertexFormat : VertexFormat{};
        if (materialKnown)
            checkGeometry(r, format, r.vertices, r.indices, r.kind == Kind::SkinNode ? 0 : r.parts.size());
    }

    void checkFakeLights(const RenderItem& r)
    {
        // Controls split the lights by the same run rule as parts, and every light in control c's
        // run must carry slot c; only the first mismatch per control is reported. The min keeps an
        // overlong end from reading past the lights.
        std::uint32_t start = 0;
        for (std::size_t c = 0; c < r.controls.size(); ++c) {
            const FakeControl& control = r.controls[c];
            checkRef(control.control, "fake-light control");
            if (control.end < start || control.end > r.lights.size())
                add(r, control.control.offset + 4, zy::format("control %zu ends at light %u, outside %u..%zu", c,
                                                              control.end, start, r.lights.size()));
            for (std::uint32_t i = start; i < std::min<std::size_t>(control.end, r.lights.size()); ++i)
                if (r.lights[i].controlSlot != c) {
                    add(r, r.offset, zy::format("light %u has control slot %u but lies in the run of control %zu", i,
                                                r.lights[i].controlSlot, c));
                    break;
                }
            start = std::max(start, control.end);
        }
        if (start != r.lights.size())
            add(r, r.offset, zy::format("the controls cover %u of %zu lights", start, r.lights.size()));
        if (!isAnimatedFakeLightKind(r.kind))
            return;
        if (r.argument == -1)
            add(r, r.offset, "no argument");
        // Animated kinds need an argument and exactly kFakeLightSamples samples per light; for
        // example, 3 lights need 3*kFakeLightSamples samples.
        if (r.samplesPerLight != kFakeLightSamples || r.samples.size() != std::size_t(kFakeLightSamples) * r.lights.size())
            add(r, r.offset, zy::format("%zu samples at %u per light for %zu lights (128 per light expected)",
                                        r.samples.size(), r.samplesPerLight, r.lights.size()));
    }

    const Description& d_;
    std::vector<Problem> problems_;
};

} // namespace

// Each call uses a fresh Checker, so no problems carry over between calls.
std::vector<Problem> checkDescription(const Description& d) { return Checker(d).run(); }

std::vector<Problem> checkFile(std::span<const std::uint8_t> bytes)
{
    FileReader reader(bytes);
    Description d;
    try {
        d = reader.read();
    } catch (const zy::ExtException&) {
        // A file that cannot be decoded yields only this problem; nothing in it is checked.
        return {Problem{reader.failureOffset(), reader.failureMessage()}};
    }
    return checkDescription(d);
}

} // namespace zym
