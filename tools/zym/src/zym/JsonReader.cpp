// JSON description -> Description, in one forward pass over the text.
// Every object's keys are checked against the keys its kind allows; node
// references by path and material ids are resolved once everything is read,
// so the sections may come in any order.
#include <cfloat>
#include <cstring>
#include <unordered_map>

#include "zym/DescriptionJson.h"
#include "zym/Files.h"
#include "zym/JsonInput.h"
#include "zym/Names.h"
#include "zym/NodePaths.h"

namespace zym {
namespace {

using Keys = std::initializer_list<std::string_view>;

// These tables list every key a record may hold. Whether a key suits the record's kind is checked
// separately, by treeKeyAllowed, renderKeyAllowed or checkKeys, once the class is known.
constexpr std::string_view kTopKeys[] = {"version", "root", "materials", "tree", "connectors", "shells", "lights",
                                         "render_nodes"};
constexpr std::string_view kRootKeys[] = {"name", "properties", "bounding_box", "user_box", "light_box"};
constexpr std::string_view kBoxKeys[] = {"min", "max"};
constexpr std::string_view kPropertyKeys[] = {"name", "type", "value", "argument", "keys"};
constexpr std::string_view kMaterialKeys[] = {"id", "name", "material_name", "blending", "depth_bias", "shadows",
                                              "vertex_format", "texture_coordinates", "textures", "uniforms",
                                              "animated_uniforms", "billboard", "decal"};
constexpr std::string_view kShadowKeys[] = {"cast", "second"};
// "slot" must stay the first entry, because texture() drops it with subspan(1) for a light's
// texture, which has no slot.
constexpr std::string_view kSlotTextureKeys[] = {"slot", "name", "code_a", "address_u", "address_v",
                                                 "code_b", "code_c", "matrix"};
constexpr std::string_view kBillboardKeys[] = {"mode", "value"};
constexpr std::string_view kTreeKeys[] = {"class", "name", "properties", "children", "matrix", "base_position",
                                          "base_rotation", "scale_orientation", "base_scale", "position_tracks",
                                          "rotation_tracks", "scale_tracks", "bone_matrix", "limits",
                                          "visibility_tracks", "lod_ranges", "billboard_mode", "billboard_flag",
                                          "billboard_axis"};
constexpr std::string_view kTrackKeys[] = {"argument", "keys"};
constexpr std::string_view kScaleTrackKeys[] = {"argument", "orientation_keys", "scale_keys"};
constexpr std::string_view kVisibilityKeys[] = {"argument", "ranges"};
constexpr std::string_view kConnectorKeys[] = {"class", "name", "properties", "control", "connector_properties"};
constexpr std::string_view kLightKeys[] = {"class", "name", "properties", "control", "type", "light_properties",
                                           "texture"};
constexpr std::string_view kShellKeys[] = {"class", "name", "properties", "control", "vertex_format", "vertices",
                                           "indices", "segments"};
constexpr std::string_view kIndexKeys[] = {"primitive", "values"};
constexpr std::string_view kRenderKeys[] = {"class", "name", "properties", "material", "parts", "bones", "argument",
                                            "vertices", "indices", "controls", "lights", "samples"};
constexpr std::string_view kPartKeys[] = {"control", "argument", "end", "digits"};
constexpr std::string_view kFakeControlKeys[] = {"control", "end", "direction"};
constexpr std::string_view kFakeLightKeys[] = {"position", "uv_min", "uv_max", "size", "control_slot",
                                               "back_uv_min", "back_uv_max", "back_used"};

// A tree deeper than this cannot be described (the JSON nests two levels per node).
constexpr std::size_t kMaxTreeDepth = kMaxDescribedDepth;

// Linear search over a short literal list, used by the per-kind key rules.
bool in(std::string_view key, Keys keys) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The keys a tree node of this kind may use.
bool treeKeyAllowed(Kind kind, std::string_view key)
{
    // The four keys every tree node may use, whatever its class.
    if (in(key, {"class", "name", "properties", "children"}))
        return true;
    if (key == "matrix")
        return hasMatrix(kind);
    if (in(key, {"base_position", "base_rotation", "scale_orientation", "base_scale", "position_tracks",
                 "rotation_tracks", "scale_tracks"}))
        return isArgAnimationKind(kind);
    if (key == "bone_matrix")
        return isBoneKind(kind);
    if (key == "limits")
        return kind == Kind::IKBone;
    if (key == "visibility_tracks")
        return kind == Kind::ArgVisibilityNode;
    if (key == "lod_ranges")
        return kind == Kind::LodNode;
    // The remaining keys can only be the billboard ones: every other key of kTreeKeys has a branch
    // above, and keys outside the table were refused before this runs.
    return kind == Kind::BillboardNode; // billboard_mode, billboard_flag, billboard_axis
}

bool renderKeyAllowed(Kind kind, std::string_view key)
{
    // For example, a SkinNode may hold vertices, indices, bones and argument but not parts. A fake
    // light kind never holds vertices or indices, since its branch returns first.
    if (in(key, {"class", "name", "properties", "material"}))
        return true;
    if (isFakeLightKind(kind))
        return in(key, {"controls", "lights"}) || (isAnimatedFakeLightKind(kind) && in(key, {"argument", "samples"}));
    if (in(key, {"vertices", "indices"}))
        return true;
    if (kind == Kind::SkinNode)
        return in(key, {"bones", "argument"});
    return key == "parts";
}

// A reference by path waits until the whole tree is known.
struct PendingPath {
    std::string path;
    // The JSON path of the reference, kept for the message because the path stack has moved on by
    // the time the reference is resolved.
    std::string where;
};

class JsonReader {
public:
    // A missing "root" or "tree" is reported with the top-level path, and only after every member
    // has been read.
    Description run(JsonValue top)
    {
        bool hasRoot = false, hasTree = false;
        in_.members(top, KeySet(kTopKeys), [&](std::string_view key, JsonValue v) {
            if (key == "version") {
                // Read as int32 first, so a wrong type or a huge value gets the usual message, and
                // then narrowed to 10 or 11.
                const std::int64_t version = in_.integer<std::int32_t>(v);
                if (version != 10 && version != 11)
                    in_.fail(zy::format("Unsupported version %lld (10 and 11 can be written)",
                                        static_cast<long long>(version)));
                d_.version = static_cast<std::uint16_t>(version);
            } else if (key == "root") {
                root(v);
                hasRoot = true;
            } else if (key == "materials") {
                in_.elements(v, [&](std::size_t, JsonValue m) { material(m); });
            } else if (key == "tree") {
                tree(v);
                hasTree = true;
            } else if (key == "connectors") {
                in_.elements(v, [&](std::size_t, JsonValue c) { d_.connectors.push_back(connector(c)); });
            } else if (key == "shells") {
                in_.elements(v, [&](std::size_t, JsonValue s) { d_.shells.push_back(shell(s)); });
            } else if (key == "lights") {
                in_.elements(v, [&](std::size_t, JsonValue l) { d_.lights.push_back(light(l)); });
            } else {
                in_.elements(v, [&](std::size_t, JsonValue r) { d_.renderNodes.push_back(renderItem(r)); });
            }
        });
        if (!hasRoot)
            in_.fail("the key \"root\" is missing");
        if (!hasTree)
            in_.fail("the key \"tree\" is missing");
        resolveReferences();
        return std::move(d_);
    }

    // Exposes the path so that parseJsonText can add it to a syntax error met partway through
    // reading.
    JsonInput& input() { return in_; }

private:
    // ---- values shared by many records ----

    Vec4f componentValue(JsonValue v, int components)
    {
        // A one-component value is a bare number; any other count is an array of exactly that
        // many. Unused lanes of the Vec4f stay 0. With 3 components and the array [1, 2], n ends
        // at 2 and the read fails with "found 2".
        Vec4f out{};
        if (components == 1) {
            out[0] = in_.f32(v);
            return out;
        }
        std::size_t n = 0;
        in_.elements(v, [&](std::size_t i, JsonValue c) {
            if (i >= std::size_t(components))
                in_.fail("a value of " + std::to_string(components) + " numbers is expected, found more");
            out[i] = in_.f32(c);
            n = i + 1;
        });
        if (n != std::size_t(components))
            in_.fail("a value of " + std::to_string(components) + " numbers is expected, found " + std::to_string(n));
        return out;
    }

    Property property(JsonValue v)
    {
        Property p;
        bool typed = false, valued = false, argued = false, keyed = false;
        std::string_view typeTag;
        // The type decides which keys are needed; it may come after them, so
        // values are read once the type is known (the value is kept unread).
        std::vector<std::pair<std::string_view, std::string>> later;
        // Each key except "name" and "type" fails unless "type" came earlier in the same object,
        // because propertyField needs the type to decode it.
        in_.members(v, KeySet(kPropertyKeys), [&](std::string_view key, JsonValue value) {
            if (key == "name") {
                p.name = std::string(in_.text(value));
            } else if (key == "type") {
                typeTag = in_.text(value);
                const std::optional<PropertyType> type = propertyTypeFromTag(typeTag);
                if (!type)
                    in_.fail("unknown property type \"" + std::string(typeTag) + "\"");
                p.type = *type;
                typed = true;
            } else {
                if (!typed)
                    in_.fail("\"type\" must come before \"" + std::string(key) + "\" in a property");
                propertyField(p, key, value);
                (key == "value" ? valued : key == "argument" ? argued : keyed) = true;
            }
        });
        if (!typed)
            in_.fail("the key \"type\" is missing");
        // The required keys depend on the type. A plain property needs "value", an Argument
        // property needs "argument", and an animated one needs both "argument" and "keys".
        const bool animated = isAnimatedProperty(p.type);
        const bool argument = p.type == PropertyType::Argument;
        if (!animated && !argument && !valued)
            in_.fail("the key \"value\" is missing");
        if ((animated || argument) && !argued)
            in_.fail("the key \"argument\" is missing");
        if (animated && !keyed)
            in_.fail("the key \"keys\" is missing");
        return p;
    }

    void propertyField(Property& p, std::string_view key, JsonValue value)
    {
        const bool animated = isAnimatedProperty(p.type);
        const bool argument = p.type == PropertyType::Argument;
        const std::string tag(propertyTypeTag(p.type));
        if (key == "value") {
            if (animated || argument)
                in_.fail("a property of type \"" + tag + "\" has no \"value\"");
            // UInt and String have fields of their own. Every other plain type is a vector of
            // propertyComponents(type) floats.
            if (p.type == PropertyType::UInt)
                p.uintValue = in_.integer<std::uint32_t>(value);
            else if (p.type == PropertyType::String)
                p.text = std::string(in_.text(value));
            else
                p.value = componentValue(value, propertyComponents(p.type));
        } else if (key == "argument") {
            if (!animated && !argument)
                in_.fail("a property of type \"" + tag + "\" has no \"argument\"");
            p.argument = in_.integer<std::int32_t>(value);
        } else {
            if (!animated)
                in_.fail("a property of type \"" + tag + "\" has no \"keys\"");
            const int components = propertyComponents(p.type);
            // Each key is [time, value], with the time read as a double and the value in the same
            // component shape as a plain value of this type.
            in_.elements(value, [&](std::size_t, JsonValue k) {
                PropertyKey key;
                pair(k, [&](JsonValue time) { key.time = in_.number(time); },
                     [&](JsonValue v) { key.value = componentValue(v, components); });
                p.keys.push_back(key);
            });
        }
    }

    // [first, second]
    template <class A, class B>
    void pair(JsonValue v, A first, B second)
    {
        // Exactly two elements are required. A third fails as soon as it is met; a short array
        // fails after the loop, with the count found.
        std::size_t n = 0;
        in_.elements(v, [&](std::size_t i, JsonValue e) {
            if (i == 0)
                first(e);
            else if (i == 1)
                second(e);
            else
                in_.fail("a pair [time, value] is expected, found more");
            n = i + 1;
        });
        if (n != 2)
            in_.fail("a pair [time, value] is expected, found " + std::to_string(n) + " value(s)");
    }

    std::vector<Property> properties(JsonValue v)
    {
        std::vector<Property> out;
        in_.elements(v, [&](std::size_t, JsonValue p) { out.push_back(property(p)); });
        return out;
    }

    Texture texture(JsonValue v, bool withSlot)
    {
        Texture t;
        bool named = false, slotted = false;
        const std::span<const std::string_view> keys(kSlotTextureKeys);
        // With a slot, every key of kSlotTextureKeys is allowed. Without one, "slot" is treated as
        // unknown and gets the usual unknown-key message.
        in_.members(v, KeySet(withSlot ? keys : keys.subspan(1)), [&](std::string_view key, JsonValue value) {
            if (key == "slot") {
                slotted = true;
                // A slot is either a name known to textureSlotFromName or a number below
                // kTextureSlots.
                if (value.type() == simdjson::ondemand::json_type::string) {
                    const std::string_view name = in_.text(value);
                    const std::optional<std::size_t> s = textureSlotFromName(name);
                    if (!s)
                        in_.fail("unknown texture slot \"" + std::string(name) + "\"");
                    t.slot = static_cast<std::uint32_t>(*s);
                } else {
                    t.slot = in_.integer<std::uint32_t>(value);
                    if (t.slot >= kTextureSlots)
                        in_.fail("texture slots are numbered 0 to 16");
                }
            } else if (key == "name") {
                t.name = std::string(in_.text(value));
                named = true;
            } else if (key == "code_a") {
                t.codeA = in_.integer<std::int32_t>(value);
            } else if (key == "address_u") {
                t.addressU = in_.integer<std::int32_t>(value);
            } else if (key == "address_v") {
                t.addressV = in_.integer<std::int32_t>(value);
            } else if (key == "code_b") {
                t.codeB = in_.integer<std::int32_t>(value);
            } else if (key == "code_c") {
                t.codeC = in_.integer<std::int32_t>(value);
            } else {
                // The last branch is "matrix", sixteen floats.
                t.matrix = in_.floats<16>(value);
            }
        });
        if (!named)
            in_.fail("the key \"name\" is missing");
        if (withSlot && !slotted)
            in_.fail("the key \"slot\" is missing");
        return t;
    }

    // Exactly 26 byte-sized integers, each checked to lie in 0 to 255.
    VertexFormat vertexFormat(JsonValue v) { return in_.fixed<std::uint8_t, 26>(v, &JsonInput::integer<std::uint8_t>); }

    Box box(JsonValue v)
    {
        const float big = std::numeric_limits<float>::max();
        // The string "empty" returns this inverted box as is. An object must give both corners, so
        // both are overwritten.
        Box b{{big, big, big}, {-big, -big, -big}};
        if (v.type() == simdjson::ondemand::json_type::string) {
            if (in_.text(v) != "empty")
                in_.fail("a box is \"empty\" or {\"min\": [x, y, z], \"max\": [x, y, z]}");
            return b;
        }
        bool hasMin = false, hasMax = false;
        in_.members(v, KeySet(kBoxKeys), [&](std::string_view key, JsonValue value) {
            const Vec3f corner = in_.floats<3>(value);
            // The corners are read as floats and widened into the double Vec3d of Box.
            Vec3d& target = key == "min" ? b.min : b.max;
            for (int c = 0; c < 3; ++c)
                target[c] = corner[c];
            (key == "min" ? hasMin : hasMax) = true;
        });
        // When neither key was given, the message names "min".
        if (!hasMin || !hasMax)
            in_.fail(std::string("the key \"") + (hasMin ? "max" : "min") + "\" is missing");
        return b;
    }

    // A node reference: a path (resolved later) or a pre-order index.
    NodeRef ref(JsonValue v)
    {
        if (v.type() == simdjson::ondemand::json_type::string) {
            pending_.push_back({std::string(in_.text(v)), in_.where()});
            return NodeRef{0, pending_.size()}; // the offset marks it as pending
        }
        return NodeRef{in_.integer<std::uint32_t>(v), 0};
    }

    Kind kind(JsonValue v, bool (*allowed)(Kind))
    {
        // The class may be given by its short or its full name. allowed then restricts it to the
        // kinds that fit the record.
        const std::string_view name = in_.text(v);
        std::optional<Kind> k = kindFromShortName(name);
        if (!k)
            k = kindFromClassName(name);
        if (!k || !allowed(*k))
            in_.fail("\"" + std::string(name) + "\" is not a class that can stand here");
        return *k;
    }

    // Keys read before the class was known, checked once it is.
    void checkKeys(const std::vector<std::string_view>& seen, Kind k, bool (*allowed)(Kind, std::string_view))
    {
        // Runs after all of the record's keys are read, since "class" may come last. The message
        // path ends at the first disallowed key.
        for (std::string_view key : seen)
            if (!allowed(k, key))
                in_.failAt(key, "a " + std::string(shortClassName(k)) + " has no \"" + std::string(key) + "\"");
    }

    // ---- root and materials ----

    void root(JsonValue v)
    {
        d_.root.kind = Kind::RootNode;
        // The boxes start empty, so a box left out of the JSON comes out empty.
        d_.root.boundingBox = d_.root.userBox = d_.root.lightBox = emptyBox();
        in_.members(v, KeySet(kRootKeys), [&](std::string_view key, JsonValue value) {
            if (key == "name")
                d_.root.name = std::string(in_.text(value));
            else if (key == "properties")
                d_.root.properties = properties(value);
            else if (key == "bounding_box")
                d_.root.boundingBox = box(value);
            else if (key == "user_box")
                d_.root.userBox = box(value);
            else
                d_.root.lightBox = box(value);
        });
    }

    static Box emptyBox()
    {
        // The same inverted box that box() returns for "empty".
        const double big = std::numeric_limits<float>::max();
        return Box{{big, big, big}, {-big, -big, -big}};
    }

    void material(JsonValue v)
    {
        Material m;
        std::string id;
        in_.members(v, KeySet(kMaterialKeys), [&](std::string_view key, JsonValue value) {
            if (key == "id") {
                // Duplicates are found by the tagged key, so the string "1" and the number 1 are
                // different ids.
                id = idKey(value);
                if (materialIds_.count(id))
                    in_.fail("the material id " + id.substr(2) + " is used twice");
            } else if (key == "name") {
                m.name = std::string(in_.text(value));
            } else if (key == "material_name") {
                m.materialName = std::string(in_.text(value));
            } else if (key == "blending") {
                m.blending = in_.integer<std::uint8_t>(value);
            } else if (key == "depth_bias") {
                m.depthBias = in_.boolean(value) ? 1 : 0;
            } else if (key == "shadows") {
                // An absent member keeps its default, cast on and second off. cast sets bit 1 and
                // second sets bit 4, so {"second": true} alone gives 5.
                bool cast = true, second = false;
                in_.members(value, KeySet(kShadowKeys), [&](std::string_view k, JsonValue b) {
                    (k == "cast" ? cast : second) = in_.boolean(b);
                });
                m.shadows = static_cast<std::uint8_t>((cast ? 1 : 0) | (second ? 4 : 0));
            } else if (key == "vertex_format") {
                m.vertexFormat = vertexFormat(value);
            } else if (key == "texture_coordinates") {
                m.coordinateChannels =
                    in_.fixed<std::int32_t, kCoordinateSlots>(value, &JsonInput::integer<std::int32_t>);
            } else if (key == "textures") {
                in_.elements(value, [&](std::size_t, JsonValue t) { m.textures.push_back(texture(t, true)); });
            } else if (key == "uniforms") {
                m.uniforms = properties(value);
            } else if (key == "animated_uniforms") {
                m.animatedUniforms = properties(value);
            } else if (key == "billboard") {
                Billboard b;
                in_.members(value, KeySet(kBillboardKeys), [&](std::string_view k, JsonValue n) {
                    (k == "mode" ? b.mode : b.value) = in_.integer<std::uint8_t>(n);
                });
                m.billboard = b;
            } else {
                m.decal = in_.integer<std::uint8_t>(value);
            }
        });
        // idKey never returns an empty string, so an empty id means no "id" member was read.
        if (id.empty())
            in_.fail("the key \"id\" is missing");
        // Ten keys, plus one for a billboard and one for a decal when set, so 12 when both are
        // set.
        m.keyCount = 10 + (m.billboard ? 1 : 0) + (m.decal ? 1 : 0);
        // The map stores the material's index in root.materials, which resolveReferences writes
        // into render items.
        materialIds_.emplace(std::move(id), d_.root.materials.size());
        d_.root.materials.push_back(std::move(m));
    }

    // Material ids are strings or numbers; "s:" or "n:" keeps them apart.
    std::string idKey(JsonValue v)
    {
        if (v.type() == simdjson::ondemand::json_type::string)
            return "s:\"" + std::string(in_.text(v)) + "\"";
        if (v.type() != simdjson::ondemand::json_type::number)
            in_.fail("a material id is a string or a number, found " + JsonInput::kindOf(v));
        // A number keeps its literal text, so 1 and 1.0 are distinct ids. Trailing whitespace is
        // cut from the raw token so the key depends only on the number's characters.
        std::string_view token = v.raw_json_token();
        while (!token.empty() && std::strchr(" \t\r\n", token.back()))
            token.remove_suffix(1);
        return "n:" + std::string(token);
    }

    // ---- the tree, flattened into pre-order without recursion ----

    struct Frame {
        // member and end walk the node's object. node is its index in d_.nodes. seen lists the
        // keys read so far, for the duplicate test and for checkKeys.
        simdjson::ondemand::object_iterator member, end;
        std::uint32_t node;
        std::vector<std::string_view> seen;
        // Set while the node's "children" array is walked with child and childEnd. childIndex is
        // the path index of the current child.
        bool inChildren = false;
        simdjson::ondemand::array_iterator child, childEnd;
        std::size_t childIndex = 0;
    };

    void openNode(JsonValue v, std::int32_t parent, std::vector<Frame>& stack)
    {
        // The limit counts open frames and is checked before anything is appended, so the root
        // node is level 1.
        if (stack.size() >= kMaxTreeDepth)
            in_.fail(zy::format("the tree is deeper than %zu levels", kMaxTreeDepth));
        simdjson::ondemand::object object = in_.object(v);
        TreeNode n;
        n.parent = parent;
        // The node is appended before its fields are read, so its index is its pre-order position,
        // and its children, appended later, always follow it.
        d_.nodes.push_back(std::move(n));
        Frame f;
        f.member = object.begin();
        f.end = object.end();
        f.node = static_cast<std::uint32_t>(d_.nodes.size() - 1);
        // Pushing may reallocate stack, so no Frame reference may be held across this call. tree()
        // takes its reference afresh on every turn.
        stack.push_back(std::move(f));
    }

    void tree(JsonValue top)
    {
        std::vector<Frame> stack;
        openNode(top, -1, stack);
        // Each turn does one step for the deepest open node: open its next child, leave its
        // children array, close it, or read one member.
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.inChildren) {
                if (f.child != f.childEnd) {
                    in_.push(f.childIndex);
                    const std::int32_t parent = static_cast<std::int32_t>(f.node);
                    // continue makes the loop take the new child's frame as f. The path now holds
                    // the child's index, which is popped when the child closes.
                    openNode(JsonValue(*f.child), parent, stack);
                    continue;
                }
                f.inChildren = false;
                // Once all children are done, the "children" key pushed when the array was opened
                // comes off the path and the object walk resumes.
                in_.pop(); // "children"
                ++f.member;
                continue;
            }
            if (f.member == f.end) {
                // Closing a node checks its keys against its kind and sets defaults before the
                // frame is dropped.
                finishNode(f);
                stack.pop_back();
                if (!stack.empty()) {
                    in_.pop(); // the child's index
                    Frame& parent = stack.back();
                    // The parent's cursor and path index move on only now, after the whole child
                    // object has been read.
                    ++parent.child;
                    ++parent.childIndex;
                }
                continue;
            }
            auto field = *f.member;
            const std::string_view key = field.unescaped_key();
            const std::size_t k = KeySet(kTreeKeys).find(key);
            // The known-key and duplicate tests are done here rather than by members(), because
            // the object is walked by hand. treeKeyError does not return.
            if (k == KeySet::npos || std::find(f.seen.begin(), f.seen.end(), key) != f.seen.end())
                treeKeyError(key, f.seen);
            // The stored view points into the static table rather than the parser's memory.
            f.seen.push_back(kTreeKeys[k]);
            in_.push(kTreeKeys[k]);
            // The "children" key stays on the path while the children are read, giving paths such
            // as tree.children[2].name.
            if (key == "children") {
                // A non-array value fails here with the usual message.
                simdjson::ondemand::array children = in_.array(JsonValue(field.value()));
                f.child = children.begin();
                f.childEnd = children.end();
                f.childIndex = 0;
                f.inChildren = true;
                continue;
            }
            // The node is looked up by index because d_.nodes may have grown since the frame was
            // made.
            treeField(d_.nodes[f.node], key, JsonValue(field.value()));
            in_.pop();
            ++f.member;
        }
    }

    [[noreturn]] void treeKeyError(std::string_view key, const std::vector<std::string_view>& seen)
    {
        // A key seen before is a duplicate. Anything else is unknown, and its hint is drawn from
        // all tree keys regardless of the node's class.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            in_.failAt(key, "the key \"" + std::string(key) + "\" is given twice");
        const std::string_view nearest = nearestKey(key, kTreeKeys);
        in_.failAt(key, "unknown key \"" + std::string(key) + "\"" +
                            (nearest.empty() ? "" : " (did you mean \"" + std::string(nearest) + "\"?)"));
    }

    void treeField(TreeNode& n, std::string_view key, JsonValue v)
    {
        ArgAnimation& a = n.animation;
        // The class may come after other keys; those keys are checked against it in finishNode.
        if (key == "class")
            n.kind = kind(v, isTreeKind);
        else if (key == "name")
            n.name = std::string(in_.text(v));
        else if (key == "properties")
            n.properties = properties(v);
        else if (key == "matrix")
            n.matrix = in_.doubles<16>(v);
        else if (key == "base_position")
            a.position = in_.doubles<3>(v);
        else if (key == "base_rotation")
            a.rotation = in_.doubles<4>(v);
        else if (key == "scale_orientation")
            a.scaleOrientation = in_.doubles<4>(v);
        else if (key == "base_scale")
            a.scale = in_.doubles<3>(v);
        else if (key == "position_tracks")
            keyedTracks<3>(v, a.positionTracks);
        else if (key == "rotation_tracks")
            keyedTracks<4>(v, a.rotationTracks);
        else if (key == "scale_tracks")
            in_.elements(v, [&](std::size_t, JsonValue t) {
                // A scale track has separate orientation keys of four numbers and scale keys of
                // three.
                ScaleTrack track;
                in_.members(t, KeySet(kScaleTrackKeys), [&](std::string_view k, JsonValue x) {
                    if (k == "argument")
                        track.argument = in_.integer<std::int32_t>(x);
                    else if (k == "orientation_keys")
                        track.orientationKeys = trackKeys<4>(x);
                    else
                        track.scaleKeys = trackKeys<3>(x);
                });
                a.scaleTracks.push_back(std::move(track));
            });
        else if (key == "bone_matrix")
            n.boneMatrix = in_.doubles<16>(v);
        else if (key == "limits")
            n.limits = in_.doubles<6>(v);
        else if (key == "visibility_tracks")
            in_.elements(v, [&](std::size_t, JsonValue t) {
                // Each visibility track is an argument plus a list of two-number ranges.
                VisibilityTrack track;
                in_.members(t, KeySet(kVisibilityKeys), [&](std::string_view k, JsonValue x) {
                    if (k == "argument")
                        track.argument = in_.integer<std::int32_t>(x);
                    else
                        track.ranges = ranges(x);
                });
                n.visibility.push_back(std::move(track));
            });
        else if (key == "lod_ranges")
            n.lodRanges = ranges(v);
        else if (key == "billboard_mode")
            n.billboardMode = in_.integer<std::uint8_t>(v);
        else if (key == "billboard_flag")
            n.billboardFlag = in_.integer<std::uint8_t>(v);
        else
            n.billboardAxis = in_.doubles<3>(v);
    }

    // Tracks of {"argument", "keys": [[time, [N numbers]], ...]}.
    template <std::size_t N, class Track>
    void keyedTracks(JsonValue v, std::vector<Track>& out)
    {
        // N is the number of values in each key: 3 for positions, 4 for rotations.
        in_.elements(v, [&](std::size_t, JsonValue t) {
            Track track;
            in_.members(t, KeySet(kTrackKeys), [&](std::string_view k, JsonValue x) {
                if (k == "argument")
                    track.argument = in_.integer<std::int32_t>(x);
                else
                    track.keys = trackKeys<N>(x);
            });
            out.push_back(std::move(track));
        });
    }

    void finishNode(const Frame& f)
    {
        TreeNode& n = d_.nodes[f.node];
        checkKeys(f.seen, n.kind, treeKeyAllowed);
        // The test is whether "limits" was given, not what it holds, so explicit limits are always
        // kept.
        const bool limitsGiven = std::find(f.seen.begin(), f.seen.end(), "limits") != f.seen.end();
        if (n.kind == Kind::IKBone && !limitsGiven) {
            constexpr double pi = 3.14159265358979323846;
            // An IKBone without "limits" gets six defaults: -pi to pi, -pi/2 to pi/2, and -pi to
            // pi.
            n.limits = {-pi, pi, -pi / 2, pi / 2, -pi, pi};
        }
    }

    template <std::size_t N>
    std::vector<std::pair<double, std::array<double, N>>> trackKeys(JsonValue v)
    {
        std::vector<std::pair<double, std::array<double, N>>> out;
        in_.elements(v, [&](std::size_t, JsonValue k) {
            std::pair<double, std::array<double, N>> key;
            // Each key is [time, [N numbers]], all read as doubles.
            pair(k, [&](JsonValue t) { key.first = in_.number(t); },
                 [&](JsonValue x) { key.second = in_.doubles<N>(x); });
            out.push_back(key);
        });
        return out;
    }

    std::vector<std::pair<double, double>> ranges(JsonValue v)
    {
        std::vector<std::pair<double, double>> out;
        in_.elements(v, [&](std::size_t, JsonValue r) {
            // Each range is exactly two numbers, so [0, 100] becomes the pair (0, 100).
            const auto two = in_.doubles<2>(r);
            out.emplace_back(two[0], two[1]);
        });
        return out;
    }

    // ---- sections ----

    Connector connector(JsonValue v)
    {
        Connector c;
        c.kind = Kind::Connector;
        bool controlled = false;
        in_.members(v, KeySet(kConnectorKeys), [&](std::string_view key, JsonValue value) {
            // The class is only validated; the result's kind stays Connector.
            if (key == "class")
                kind(value, [](Kind k) { return k == Kind::Connector; });
            else if (key == "name")
                c.name = std::string(in_.text(value));
            else if (key == "properties")
                c.properties = properties(value);
            else if (key == "control")
                c.control = ref(value), controlled = true;
            else
                c.connectorProperties = properties(value);
        });
        if (!controlled)
            in_.fail("the key \"control\" is missing");
        return c;
    }

    Light light(JsonValue v)
    {
        Light l;
        l.kind = Kind::LightNode;
        bool controlled = false, slotsGiven = false;
        in_.members(v, KeySet(kLightKeys), [&](std::string_view key, JsonValue value) {
            if (key == "class") {
                kind(value, [](Kind k) { return k == Kind::LightNode; });
            } else if (key == "name") {
                l.name = std::string(in_.text(value));
            } else if (key == "properties") {
                l.properties = properties(value);
            } else if (key == "control") {
                l.control = ref(value);
                controlled = true;
            } else if (key == "type") {
                if (value.type() == simdjson::ondemand::json_type::string) {
                    const std::string_view t = in_.text(value);
                    if (t != "omni" && t != "spot")
                        in_.fail("a light is \"omni\" or \"spot\", found \"" + std::string(t) + "\"");
                    // A named type maps omni to 0 and spot to 1. A numeric type must already be 0
                    // or 1.
                    l.type = t == "omni" ? 0 : 1;
                } else {
                    l.type = in_.integer<std::uint8_t>(value);
                    if (l.type > 1)
                        in_.fail(zy::format("a light type is 0 (omni) or 1 (spot), found %u", l.type));
                }
            } else if (key == "light_properties") {
                l.lightProperties = properties(value);
                slotsGiven = true;
            } else {
                l.texture = texture(value, false);
            }
        });
        if (!controlled)
            in_.fail("the key \"control\" is missing");
        // Without "light_properties", seven default slots are made: slot 0 is typed Vec3f, slot 5
        // gets 1 as its first component, and the rest stay as Property constructs them.
        if (!slotsGiven) {
            // The seven slots of a new light.
            l.lightProperties.resize(7);
            l.lightProperties[0].type = PropertyType::Vec3f;
            l.lightProperties[5].value[0] = 1.0f;
        }
        return l;
    }

    Vertices vertices(JsonValue v)
    {
        Vertices out;
        simdjson::ondemand::array list = in_.array(v);
        // Counting first lets the values be reserved once the first vertex shows its component
        // count, so 100 vertices of 8 components reserve 800 floats.
        const std::size_t count = list.count_elements();
        std::size_t i = 0;
        for (auto element : list) {
            in_.push(i);
            std::uint32_t components = 0;
            for (auto c : in_.array(JsonValue(element.value()))) {
                in_.push(components);
                out.values.push_back(in_.f32(JsonValue(c.value())));
                in_.pop();
                ++components;
            }
            // The first vertex fixes the component count for all the others. An empty list leaves
            // both count and components at 0.
            if (i == 0) {
                out.components = components;
                out.values.reserve(count * components);
            } else if (components != out.components) {
                in_.fail(zy::format("every vertex has %u components (as the first), found %u", out.components,
                                    components));
            }
            in_.pop();
            ++i;
        }
        out.count = static_cast<std::uint32_t>(i);
        return out;
    }

    Indices indices(JsonValue v)
    {
        Indices ix;
        in_.members(v, KeySet(kIndexKeys), [&](std::string_view key, JsonValue value) {
            if (key == "primitive") {
                // The return leaves only this member; the lambda runs again for the next one.
                ix.primitive = in_.integer<std::uint32_t>(value);
                return;
            }
            // The only other key is "values", a flat list of unsigned 32-bit indices.
            simdjson::ondemand::array list = in_.array(value);
            ix.values.reserve(list.count_elements());
            std::size_t i = 0;
            for (auto element : list) {
                in_.push(i++);
                ix.values.push_back(in_.integer<std::uint32_t>(JsonValue(element.value())));
                in_.pop();
            }
        });
        return ix;
    }

    Shell shell(JsonValue v)
    {
        Shell s;
        s.kind = Kind::ShellNode;
        bool controlled = false;
        std::vector<std::string_view> seen;
        in_.members(v, KeySet(kShellKeys), [&](std::string_view key, JsonValue value) {
            // Keys are collected so that checkKeys can judge them once the class is known.
            seen.push_back(key);
            if (key == "class") {
                s.kind = kind(value, isShellKind);
            } else if (key == "name") {
                s.name = std::string(in_.text(value));
            } else if (key == "properties") {
                s.properties = properties(value);
            } else if (key == "control") {
                s.control = ref(value);
                controlled = true;
            } else if (key == "vertex_format") {
                s.vertexFormat = vertexFormat(value);
            } else if (key == "vertices") {
                s.vertices = vertices(value);
            } else if (key == "indices") {
                s.indices = indices(value);
            } else {
                in_.elements(value, [&](std::size_t, JsonValue seg) {
                    const auto e = in_.floats<6>(seg);
                    // Each segment is six floats: the first three are one point, the last three
                    // the other.
                    s.segments.push_back({{e[0], e[1], e[2]}, {e[3], e[4], e[5]}});
                });
            }
        });
        // vertex_format, vertices and indices belong only to a ShellNode, and segments only to a
        // SegmentsNode. The common keys suit any shell kind.
        checkKeys(seen, s.kind, [](Kind k, std::string_view key) {
            if (in(key, {"vertex_format", "vertices", "indices"}))
                return k == Kind::ShellNode;
            return key != "segments" || k == Kind::SegmentsNode;
        });
        if (!controlled)
            in_.fail("the key \"control\" is missing");
        return s;
    }

    RenderItem renderItem(JsonValue v)
    {
        RenderItem r;
        r.kind = Kind::RenderNode;
        std::vector<std::string_view> seen;
        bool endsGiven = false, materialGiven = false;
        in_.members(v, KeySet(kRenderKeys), [&](std::string_view key, JsonValue value) {
            seen.push_back(key);
            if (key == "class") {
                r.kind = kind(value, isRenderKind);
            } else if (key == "name") {
                r.name = std::string(in_.text(value));
            } else if (key == "properties") {
                r.properties = properties(value);
            } else if (key == "material") {
                // renderNodes.size() is the index this item gets when run() pushes it just after
                // this call returns. The id is bound in resolveReferences, once every material is
                // known.
                materialRefs_.push_back({d_.renderNodes.size(), idKey(value), in_.where()});
                materialGiven = true;
            } else if (key == "parts") {
                in_.elements(value, [&](std::size_t, JsonValue p) { r.parts.push_back(part(p)); });
            } else if (key == "bones") {
                in_.elements(value, [&](std::size_t, JsonValue b) { r.bones.push_back(ref(b)); });
            } else if (key == "argument") {
                r.argument = in_.integer<std::int32_t>(value);
            } else if (key == "vertices") {
                r.vertices = vertices(value);
            } else if (key == "indices") {
                r.indices = indices(value);
            } else if (key == "controls") {
                // endsGiven is shared by all controls: one explicit "end" turns off the computed
                // ends for the whole item.
                in_.elements(value, [&](std::size_t, JsonValue c) { r.controls.push_back(fakeControl(c, endsGiven)); });
            } else if (key == "lights") {
                in_.elements(value, [&](std::size_t, JsonValue l) { r.lights.push_back(fakeLight(l)); });
            } else {
                in_.elements(value, [&](std::size_t, JsonValue s) { r.samples.push_back(in_.f32(s)); });
            }
        });
        checkKeys(seen, r.kind, renderKeyAllowed);
        if (!materialGiven)
            in_.fail("the key \"material\" is missing");
        const bool spot = isSpotFakeLightKind(r.kind);
        // A nonzero direction on a non-spot kind is refused; a zero direction counts as absent.
        for (std::size_t i = 0; i < r.controls.size() && !spot; ++i)
            if (r.controls[i].direction != Vec3f{})
                in_.fail("only spot lights have a \"direction\"");
        // Fake lights skip the part checks below and get their control ends from finishFakeLights.
        if (isFakeLightKind(r.kind)) {
            if (isAnimatedFakeLightKind(r.kind) && std::find(seen.begin(), seen.end(), "argument") == seen.end())
                in_.fail("the key \"argument\" is missing");
            // Animated fake lights need kFakeLightSamples samples per light, so with 3 lights the
            // list holds 3 × kFakeLightSamples numbers.
            if (isAnimatedFakeLightKind(r.kind) && r.samples.size() != std::size_t(kFakeLightSamples) * r.lights.size())
                in_.failAt("samples", zy::format("%u samples per light are expected (%zu for %zu lights), found %zu",
                                                 kFakeLightSamples, kFakeLightSamples * r.lights.size(),
                                                 r.lights.size(), r.samples.size()));
            finishFakeLights(r, endsGiven);
            return r;
        }
        // A SkinNode needs no parts.
        if (r.kind == Kind::SkinNode)
            return r;
        // Every other render kind needs at least one part. A part's "end" is kept as given unless
        // it is the only part.
        if (r.parts.empty())
            in_.fail("a " + std::string(shortClassName(r.kind)) + " has at least one part");
        for (const Part& p : r.parts)
            if (!p.digits.empty() && r.kind != Kind::NumberNode)
                in_.fail("only a NumberNode's parts have \"digits\"");
        // A lone part's end is always set to the number of indices, replacing any "end" it gave.
        if (r.parts.size() == 1)
            r.parts[0].end = static_cast<std::uint32_t>(r.indices.values.size());
        return r;
    }

    Part part(JsonValue v)
    {
        Part p;
        bool controlled = false;
        in_.members(v, KeySet(kPartKeys), [&](std::string_view key, JsonValue value) {
            if (key == "control") {
                p.control = ref(value);
                controlled = true;
            } else if (key == "argument") {
                p.argument = in_.integer<std::int32_t>(value);
            } else if (key == "end") {
                p.end = in_.integer<std::uint32_t>(value);
            } else {
                in_.elements(value, [&](std::size_t, JsonValue digit) { p.digits.push_back(digitEntry(digit)); });
            }
        });
        if (!controlled)
            in_.fail("the key \"control\" is missing");
        return p;
    }

    // The entry is packed into 16 bytes in the machine's byte order, each value taking 4 bytes at
    // offset 4 × position. [7, 0.5, -1, 2] gives int 7, float 0.5, int -1 and float 2.
    std::array<std::uint8_t, 16> digitEntry(JsonValue v)
    {
        std::array<std::uint8_t, 16> bytes{};
        std::size_t n = 0;
        in_.elements(v, [&](std::size_t i, JsonValue e) {
            if (i >= 4)
                in_.fail("a digit entry is [integer, number, integer, number], found more");
            if (i % 2 == 0) {
                const std::int32_t x = in_.integer<std::int32_t>(e);
                std::memcpy(bytes.data() + 4 * i, &x, 4);
            } else {
                const float x = in_.f32(e);
                std::memcpy(bytes.data() + 4 * i, &x, 4);
            }
            n = i + 1;
        });
        if (n != 4)
            in_.fail("a digit entry is [integer, number, integer, number]");
        return bytes;
    }

    FakeControl fakeControl(JsonValue v, bool& endsGiven)
    {
        FakeControl c;
        bool controlled = false;
        in_.members(v, KeySet(kFakeControlKeys), [&](std::string_view key, JsonValue value) {
            if (key == "control") {
                c.control = ref(value);
                controlled = true;
            } else if (key == "end") {
                c.end = in_.integer<std::uint32_t>(value);
                endsGiven = true;
            } else {
                // A direction is three floats; only spot kinds may keep a nonzero one, as
                // renderItem checks.
                c.direction = in_.floats<3>(value);
            }
        });
        if (!controlled)
            in_.fail("the key \"control\" is missing");
        return c;
    }

    FakeLight fakeLight(JsonValue v)
    {
        FakeLight l;
        bool placed = false;
        in_.members(v, KeySet(kFakeLightKeys), [&](std::string_view key, JsonValue value) {
            if (key == "position") {
                l.position = in_.doubles<3>(value);
                placed = true;
            } else if (key == "uv_min") {
                l.uvMin = in_.floats<2>(value);
            } else if (key == "uv_max") {
                l.uvMax = in_.floats<2>(value);
            } else if (key == "size") {
                l.size = in_.f32(value);
            } else if (key == "control_slot") {
                l.controlSlot = in_.integer<std::uint32_t>(value);
            } else if (key == "back_uv_min") {
                l.backUvMin = in_.floats<2>(value);
            } else if (key == "back_uv_max") {
                l.backUvMax = in_.floats<2>(value);
            } else {
                l.backUsed = in_.boolean(value);
            }
        });
        if (!placed)
            in_.fail("the key \"position\" is missing");
        return l;
    }

    void finishFakeLights(RenderItem& r, bool endsGiven)
    {
        // Back-side fields left at zero or false are accepted on any kind.
        if (!isSpotFakeLightKind(r.kind))
            for (const FakeLight& l : r.lights)
                if (l.backUsed || l.backUvMin != Vec2f{} || l.backUvMax != Vec2f{})
                    in_.fail("only spot lights have a back side (\"back_uv_min\", \"back_uv_max\", \"back_used\")");
        if (endsGiven)
            return;
        // Each control's run ends behind the lights of its slot and of the slots before it.
        std::vector<std::uint32_t> perSlot(r.controls.size(), 0);
        // Lights whose slot has no control are not counted. With 3 controls and lights in slots 0,
        // 0, 2, 1 and 5, the counts are 2, 1 and 1 and the running ends are 2, 3 and 4.
        for (const FakeLight& l : r.lights)
            if (l.controlSlot < perSlot.size())
                ++perSlot[l.controlSlot];
        std::uint32_t end = 0;
        for (std::size_t c = 0; c < r.controls.size(); ++c)
            r.controls[c].end = end += perSlot[c];
    }

    // ---- references ----

    void resolveReferences()
    {
        // Material ids are bound first, then node paths. Both error messages use the path recorded
        // when the reference was read.
        for (const MaterialRef& m : materialRefs_) {
            const auto it = materialIds_.find(m.id);
            if (it == materialIds_.end())
                ZY_THROW(m.where + ": no material has the id " + m.id.substr(2));
            d_.renderNodes[m.renderNode].material = static_cast<std::uint32_t>(it->second);
        }
        if (pending_.empty())
            return;
        // Built only when some reference was given as a path; it maps a path to the node's
        // pre-order index.
        const NodePathIndex children(d_.nodes);
        auto resolve = [&](NodeRef& r) {
            // Offset 0 is an index given as a number and is left as it is.
            if (r.offset == 0)
                return;
            const PendingPath& p = pending_[r.offset - 1];
            const std::optional<std::uint32_t> node = children.find(p.path);
            if (!node)
                ZY_THROW(p.where + ": no node has the path \"" + p.path +
                         "\" (a node whose path is ambiguous is referred to by its index)");
            // The offset is cleared, so the reference is now a plain index.
            r = NodeRef{*node, 0};
        };
        // Every reference ref() may have filled is visited: the controls of connectors, shells and
        // lights, part controls, skin bones and fake-light controls.
        for (Connector& c : d_.connectors)
            resolve(c.control);
        for (Shell& s : d_.shells)
            resolve(s.control);
        for (Light& l : d_.lights)
            resolve(l.control);
        for (RenderItem& r : d_.renderNodes) {
            for (Part& p : r.parts)
                resolve(p.control);
            for (NodeRef& b : r.bones)
                resolve(b);
            for (FakeControl& c : r.controls)
                resolve(c.control);
        }
    }

    struct MaterialRef {
        std::size_t renderNode;
        std::string id;
        std::string where;
    };

    JsonInput in_;
    Description d_;
    // Tagged id from idKey mapped to the material's index in root.materials.
    std::unordered_map<std::string, std::size_t> materialIds_;
    std::vector<MaterialRef> materialRefs_;
    // Indexed by a NodeRef's offset minus one.
    std::vector<PendingPath> pending_;
};

} // namespace

Description parseDescription(std::span<const std::uint8_t> text, std::size_t capacity)
{
    // The reader lives outside the callback so that parseJsonText can use its path in syntax error
    // messages.
    JsonReader reader;
    Description d;
    parseJsonText(text, capacity, reader.input(), [&](JsonValue top) { d = reader.run(top); });
    return d;
}

Description fromJson(const Json& j)
{
    // The strict handler makes dump throw on invalid UTF-8 in strings instead of replacing it.
    // Capacity 0 below makes parseJsonText copy the text into a padded buffer.
    const std::string text = j.dump(-1, ' ', false, Json::error_handler_t::strict);
    return parseDescription(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
}

} // namespace zym
