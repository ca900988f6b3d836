#pragma once
// Classification data that another tool stores as application data on scene
// objects (owner class (0x6354239d, 0x4ddd9351), owner super class utility):
//
//   sub-id 0    material type name: 8-bit UTF-8 text up to its first zero byte
//   sub-id 10   int32 object kind: 1 collision segments, 4 bounding box
//   sub-id 11   int32 flags: bit 0 renderable, bit 1 collision shell
//
// A sub-id 10 or 11 chunk whose length is not exactly 4 counts as absent; without
// a flags chunk an object is renderable and no collision shell. Null objects
// answer false (and an empty name).
#include "maxsdk/Reference.h"

namespace fen {

inline constexpr Class_ID kOwnerClassId(0x6354239d, 0x4ddd9351);
inline constexpr DWORD kMaterialTypeSubId = 0;
inline constexpr DWORD kObjectKindSubId = 10;
inline constexpr DWORD kFlagsSubId = 11;
inline constexpr const MCHAR* kDefaultMaterialType = _M("Standart");

bool IsRenderable(Animatable* a);
bool IsCollisionShell(Animatable* a);
bool IsCollisionSegments(Animatable* a);
bool IsBoundingBox(Animatable* a);
// The material type name; "Standart" without a name chunk, empty for null.
MSTR MaterialType(Animatable* a);

} // namespace fen
