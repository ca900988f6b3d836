// The five node-query script functions. Each takes exactly one argument; a value
// that is no scene object answers 0 (or an empty name).
#include "FenQueries.h"
#include "maxsdk/INode.h"
#include "maxsdk/Script.h"

namespace {

// A value that cannot convert throws ConversionError; catching it gives null, and the four flag
// queries answer false for null.
INode* AsNode(Value* v) {
    try {
        return v->to_node();
    } catch (const ConversionError&) {
        return nullptr;
    }
}

// Accepts any reference target rather than only nodes, so GetFenMatType can read a name from other
// objects too.
ReferenceTarget* AsObject(Value* v) {
    try {
        return v->to_reftarg();
    } catch (const ConversionError&) {
        return nullptr;
    }
}

// Script booleans are returned as the integers 0 and 1.
Value* Answer(bool yes) { return Integer::intern(yes ? 1 : 0); }

} // namespace

def_visible_primitive(IsRenderable, "IsRenderable");
Value* IsRenderable_cf(Value** arg_list, int count) {
    // Each function takes exactly one argument, checked before it is read.
    check_arg_count(IsRenderable, 1, count);
    return Answer(fen::IsRenderable(AsNode(arg_list[0])));
}

def_visible_primitive(IsCollisionShell, "IsCollisionShell");
Value* IsCollisionShell_cf(Value** arg_list, int count) {
    check_arg_count(IsCollisionShell, 1, count);
    return Answer(fen::IsCollisionShell(AsNode(arg_list[0])));
}

def_visible_primitive(IsCollisionSegments, "IsCollisionSegments");
Value* IsCollisionSegments_cf(Value** arg_list, int count) {
    check_arg_count(IsCollisionSegments, 1, count);
    return Answer(fen::IsCollisionSegments(AsNode(arg_list[0])));
}

def_visible_primitive(IsBoundingBox, "IsBoundingBox");
Value* IsBoundingBox_cf(Value** arg_list, int count) {
    check_arg_count(IsBoundingBox, 1, count);
    return Answer(fen::IsBoundingBox(AsNode(arg_list[0])));
}

def_visible_primitive(GetFenMatType, "GetFenMatType");
Value* GetFenMatType_cf(Value** arg_list, int count) {
    check_arg_count(GetFenMatType, 1, count);
    // A null object gives an empty name; an object without a name chunk gives "Standart".
    return new String(fen::MaterialType(AsObject(arg_list[0])));
}
