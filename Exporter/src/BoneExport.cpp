/*
 * Marks the scene's bones before the walk. collectBones visits the nodes below root in pre-order,
 * using an explicit stack instead of recursion. A node that isBoneNode accepts is added itself.
 * Any other node with a Skin modifier adds each non-null bone that the modifier lists.
 */
#include "BoneExport.h"

#include <vector>

#include "HostObjects.h"
#include "maxsdk/Skin.h"

namespace zyexp {

namespace {

bool isBoneNode(INode* node)
{
    Object* object = node->GetObjectRef();
    // Dummy objects skip the object test, but they can still count as bones through a biped
    // controller below.
    if (object && object->ClassID() != DUMMY_CLASS_ID) {
        // The base object is tested, so a bone object with modifiers on top still counts.
        Object* base = baseObject(object);
        if (base && base->ClassID() == BONE_OBJ_CLASSID)
            return true;
    }
    // The scene root has no transform controller and is never a bone.
    if (node->IsRootNode())
        return false;
    Control* tm = node->GetTMController();
    const Class_ID id = tm ? tm->ClassID() : Class_ID();
    return id == BIPSLAVE_CONTROL_CLASS_ID || id == BIPBODY_CONTROL_CLASS_ID;
}

} // namespace

void collectBones(INode* root, ExportState& state)
{
    // Pre-order without recursion: children pushed in reverse come off in order.
    std::vector<INode*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        // A node that is a bone itself does not have its Skin modifier read (else-if).
        if (isBoneNode(node)) {
            state.addBone(node);
        } else if (Modifier* modifier = findSkinModifier(node)) {
            if (auto* skin = static_cast<ISkin*>(modifier->GetInterface(I_SKIN))) {
                for (int i = 0; i < skin->GetNumBones(); ++i)
                    if (INode* bone = skin->GetBone(i))
                        state.addBone(bone);
                // The skin interface is released right after its bones are read.
                modifier->ReleaseInterface(I_SKIN, skin);
            }
        }
        // Children are pushed in reverse: children A, B, C are pushed C, B, A, and A comes off
        // first.
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            if (INode* child = node->GetChildNode(i))
                stack.push_back(child);
    }
}

} // namespace zyexp
