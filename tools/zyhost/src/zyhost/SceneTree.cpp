/*
 * Prints a readable outline of the host's scene. It starts with a header holding the current file
 * path, then lists every node under the root in depth-first order, indented two spaces per level.
 * Each node line shows its object chain, material, hidden flag, target, argument-driven tracks and
 * user properties, and the scene material library comes last. The walk uses an explicit stack, so
 * nesting depth costs no call stack.
 */
#include "zyhost/SceneTree.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "maxsdk/Max.h"
#include "shared/IArgLinkCtrl.h"

namespace zyhost {

namespace {

std::string ClassName(Animatable* a) {
    MSTR name;
    a->GetClassName(name);
    return ToUTF8(name);
}

// Follows the derived-object chain downward, listing each level's modifiers in index order with "
// > " after each, then names the base object. A mesh adds its vertex and face counts, and a shape
// adds the count NumberOfCurves(0) gives. One modifier over a mesh of 8 vertices and 12 faces
// reads "<modifier> > <mesh class>, 8 vertices, 12 faces"; a chain with no base ends in "(no
// object)".
std::string Describe(Object* obj) {
    std::string text;
    while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        auto* d = static_cast<IDerivedObject*>(obj);
        for (int i = 0; i < d->NumModifiers(); ++i)
            if (Modifier* m = d->GetModifier(i)) text += ClassName(m) + " > ";
        obj = d->GetObjRef();
    }
    if (!obj) return text + "(no object)";
    text += ClassName(obj);
    if (obj->ClassID() == TRIOBJ_CLASS_ID) {
        Mesh& mesh = static_cast<TriObject*>(obj)->GetMesh();
        text += ", " + std::to_string(mesh.getNumVerts()) + " vertices, " + std::to_string(mesh.getNumFaces()) + " faces";
    } else if (obj->SuperClassID() == SHAPE_CLASS_ID) {
        text += ", " + std::to_string(static_cast<ShapeObject*>(obj)->NumberOfCurves(0)) + " curves";
    }
    return text;
}

// The arguments that drive the node's position, rotation and scale, each with
// its track names: "argument 0 (Walk), argument 1 (Run)".
std::string ArgumentAnimation(INode* node) {
    Control* tm = node->GetTMController();
    if (!tm) return {};
    // Keeps first-seen order and drops (argument, name) pairs that repeat across the position,
    // rotation and scale controllers; the same argument under two different names is listed twice.
    std::vector<std::pair<int, std::string>> seen;
    for (Control* c : {tm->GetPositionController(), tm->GetRotationController(), tm->GetScaleController()}) {
        IArgLinkCtrl* arg = GetArgLinkCtrl(c);
        for (int i = 0; arg && i < arg->NumTracks(); ++i) {
            std::pair<int, std::string> track{arg->GetTrackArgument(i), ToUTF8(arg->GetTrackName(i))};
            if (std::find(seen.begin(), seen.end(), track) == seen.end()) seen.push_back(track);
        }
    }
    std::string text;
    for (const auto& [argument, name] : seen)
        text += (text.empty() ? "" : ", ") + std::string("argument ") + std::to_string(argument) +
                (name.empty() ? "" : " (" + name + ")");
    return text;
}

void PrintNode(INode* node, int depth, std::ostream& out) {
    std::string indent(std::size_t(depth) * 2, ' ');
    out << indent << ToUTF8(node->GetName());
    if (Object* obj = node->GetObjectRef()) out << "  [" << Describe(obj) << "]";
    if (Mtl* m = node->GetMtl()) out << "  material: " << ToUTF8(m->GetName());
    if (node->IsNodeHidden()) out << "  hidden";
    if (INode* t = node->GetTarget()) out << "  target: " << ToUTF8(t->GetName());
    out << '\n';
    if (std::string animation = ArgumentAnimation(node); !animation.empty())
        out << indent << "  animation: " << animation << '\n';
    // The user-defined property text, one line of it per line, under the node.
    MSTR props;
    node->GetUserPropBuffer(props);
    std::string text = ToUTF8(props);
    const char* label = "  userProps: ";
    // Splits on '\n' and drops a trailing '\r', so CRLF text prints cleanly; the first line gets
    // the label and later lines a blank one. "a\r\nb\n" prints two lines: a final newline adds no
    // empty line, and empty text prints nothing.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << indent << label << line << '\n';
        label = "             ";
        start = end + 1;
    }
}

} // namespace

void PrintSceneTree(Interface& host, std::ostream& out) {
    const MSTR& file = host.GetCurFilePath();
    out << "Scene" << (file.empty() ? std::string() : " " + ToUTF8(file)) << '\n';
    // Depth first with a stack of its own: the depth of a scene is the file's choice.
    std::vector<std::pair<INode*, int>> pending;
    INode* root = host.GetRootNode();
    // Children are pushed last to first so the first child is popped first, giving the order a
    // recursive pre-order walk would; the root itself is never printed.
    for (int i = root->NumberOfChildren(); i-- > 0;) pending.emplace_back(root->GetChildNode(i), 1);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        PrintNode(node, depth, out);
        for (int i = node->NumberOfChildren(); i-- > 0;) pending.emplace_back(node->GetChildNode(i), depth + 1);
    }
    MtlBaseLib& lib = host.GetSceneMtls();
    // The materials heading appears only when the library has entries, and null entries are
    // skipped.
    if (lib.Count() > 0) {
        out << "Materials\n";
        for (int i = 0; i < lib.Count(); ++i)
            if (MtlBase* m = lib[i]) out << "  " << ToUTF8(m->GetName()) << "  [" << ClassName(m) << "]\n";
    }
}

} // namespace zyhost
