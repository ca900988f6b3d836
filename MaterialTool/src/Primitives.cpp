// Registers the material tool's script functions with the host's scripting
// language while the module that holds this file is loaded.
#include "ScriptFunctions.h"

def_visible_primitive(CreateMaterialAttrib, "CreateMaterialAttrib");
def_visible_primitive(HasMaterialAttrib, "HasMaterialAttrib");
def_visible_primitive(RemoveMaterialAttrib, "RemoveMaterialAttrib");
def_visible_primitive(SetMaterial, "SetMaterial");
def_visible_primitive(IsMaterial, "IsMaterial");
def_visible_primitive(SetOpacity, "SetOpacity");
def_visible_primitive(GetOpacity, "GetOpacity");
def_visible_primitive(SetUserUniforms, "SetUserUniforms");
