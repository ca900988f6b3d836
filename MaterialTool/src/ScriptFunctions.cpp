/*
 * Implements the script primitives. Each converts its first argument to a material; every function
 * except HasMaterialAttrib and RemoveMaterialAttrib creates the attribute when it is missing,
 * through EnsureMaterialAttrib, before it reads or writes the description, so even a query such as
 * GetOpacity can change the material.
 */
#include "ScriptFunctions.h"

#include <cstdint>
#include <string>

#include "MaterialAttrib.h"
#include "maxsdk/Mtl.h"

namespace {

// A null or undefined value counts as not given.
bool given(Value* v) { return v && !v->is_undefined(); }

std::string utf8(Value* v) { return ToUTF8(v->to_string()); }

} // namespace

Value* CreateMaterialAttrib_cf(Value** arg_list, int count) {
    check_arg_count(CreateMaterialAttrib, 1, count);
    // The argument is returned unchanged even when it is not a material.
    if (Mtl* m = arg_list[0]->to_mtl()) EnsureMaterialAttrib(m);
    return arg_list[0];
}

Value* HasMaterialAttrib_cf(Value** arg_list, int count) {
    check_arg_count(HasMaterialAttrib, 1, count);
    // A value that is not a material reaches HasMaterialAttrib as null.
    return Integer::intern(HasMaterialAttrib(arg_list[0]->to_mtl()) ? 1 : 0);
}

Value* RemoveMaterialAttrib_cf(Value** arg_list, int count) {
    check_arg_count(RemoveMaterialAttrib, 1, count);
    RemoveMaterialAttribs(arg_list[0]->to_mtl());
    return arg_list[0];
}

Value* SetMaterial_cf(Value** arg_list, int count) {
    check_arg_count(SetMaterial, 2, count);
    Mtl* m = arg_list[0]->to_mtl();
    if (m && given(arg_list[1])) {
        std::string name = utf8(arg_list[1]);
        SetMaterialByName(*EnsureMaterialAttrib(m), name);
    }
    return arg_list[0];
}

Value* IsMaterial_cf(Value** arg_list, int count) {
    check_arg_count(SetMaterial, 2, count);
    Mtl* m = arg_list[0]->to_mtl();
    if (!m || !given(arg_list[1])) return Integer::intern(0);
    std::string name = utf8(arg_list[1]);
    MaterialAttrib* attrib = EnsureMaterialAttrib(m);
    // After the assignment, 1 is returned only when the description's name equals the requested
    // name byte for byte.
    SetMaterialByName(*attrib, name);
    return Integer::intern(attrib->desc().materialName == name ? 1 : 0);
}

Value* SetOpacity_cf(Value** arg_list, int count) {
    check_arg_count(SetOpacity, 2, count);
    Mtl* m = arg_list[0]->to_mtl();
    if (m && given(arg_list[1])) {
        // Widened first: the magnitude of the most negative int does not fit an int.
        std::int64_t code = arg_list[1]->to_int();
        // Example: a code of -2 gives magnitude 2, which is accepted, while 5 is refused; in both
        // cases the attribute is created first.
        std::int64_t magnitude = code < 0 ? -code : code;
        MaterialAttrib* attrib = EnsureMaterialAttrib(m);
        if (isOpacityCode(magnitude)) attrib->desc().setOpacity(std::int32_t(magnitude));
    }
    return arg_list[0];
}

Value* GetOpacity_cf(Value** arg_list, int count) {
    check_arg_count(GetOpacity, 1, count);
    Mtl* m = arg_list[0]->to_mtl();
    // Reading the opacity adds the attribute to a material that lacks it.
    return Integer::intern(m ? EnsureMaterialAttrib(m)->desc().opacity() : 0);
}

Value* SetUserUniforms_cf(Value** arg_list, int count) {
    check_arg_count(SetUserUniforms, 2, count);
    Mtl* m = arg_list[0]->to_mtl();
    if (m && given(arg_list[1])) {
        std::string text = utf8(arg_list[1]);
        // The script text is converted to UTF-8 before it is passed on as a C string.
        EnsureMaterialAttrib(m)->desc().setUserUniforms(text.c_str());
    }
    return arg_list[0];
}
