#pragma once
// The material tool's script functions. Registered as global primitives of the
// host's scripting language by Primitives.cpp (one registration per module that
// includes it: the plug-in, or a test). Materials are converted with the host's
// value-to-material conversion; a wrong argument count raises the host's
// argument-count error. A null material or a missing name changes nothing.
#include "maxsdk/Script.h"

// CreateMaterialAttrib material -> material: adds the attribute ("default").
Value* CreateMaterialAttrib_cf(Value** arg_list, int count);
// HasMaterialAttrib material -> 1 or 0.
Value* HasMaterialAttrib_cf(Value** arg_list, int count);
// RemoveMaterialAttrib material -> material: removes every attribute of the tool.
Value* RemoveMaterialAttrib_cf(Value** arg_list, int count);
// SetMaterial material name -> material: assigns a catalogue material.
Value* SetMaterial_cf(Value** arg_list, int count);
// IsMaterial material name -> 1 when the material now has that catalogue material
// (it is assigned first), else 0. Its count error names "SetMaterial".
Value* IsMaterial_cf(Value** arg_list, int count);
// SetOpacity material code -> material: sets opacity |code|; codes outside 0 ... 3
// (after dropping the sign) are refused and the opacity stays.
Value* SetOpacity_cf(Value** arg_list, int count);
// GetOpacity material -> the opacity code (adds the attribute when missing), 0
// without material.
Value* GetOpacity_cf(Value** arg_list, int count);
// SetUserUniforms material text -> material.
Value* SetUserUniforms_cf(Value** arg_list, int count);
