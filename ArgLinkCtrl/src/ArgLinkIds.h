#pragma once
// Identifiers of the argument-keyed controller library: class ids (recognised by
// other plug-ins, so never to change), string-table ids, scene-file chunk ids and
// the controls of the toolbar and of the track-list editor.
#include "maxsdk/ClassIds.h"
#include "shared/IArgLinkCtrl.h"

namespace arglink {

// The six controller kinds, as other plug-ins recognise them (the shared header's ids).
inline constexpr Class_ID kFloatClassId = ARGLINK_FLOAT_CLASS_ID;
inline constexpr Class_ID kPoint3ClassId = ARGLINK_POINT3_CLASS_ID;
inline constexpr Class_ID kPositionClassId = ARGLINK_POSITION_CLASS_ID;
inline constexpr Class_ID kRotationClassId = ARGLINK_ROTATION_CLASS_ID;
inline constexpr Class_ID kScaleClassId = ARGLINK_SCALE_CLASS_ID;
inline constexpr Class_ID kVisibilityClassId = ARGLINK_VISIBILITY_CLASS_ID;

inline constexpr Class_ID kGupClassId(0x247e7165, 0x7eaf6341);
inline constexpr Class_ID kManagerClassId(0x1b852c15, 0x6d124382);
inline constexpr Class_ID kEditorClassId(0x4c7d62d6, 0x57cc1257);

// True for the class ids of the six controller kinds.
inline bool IsArgLinkClass(Class_ID id) { return IsArgLinkCtrlClass(id); }

// String table.
inline constexpr int IDS_LIBDESCRIPTION = 1;
inline constexpr int IDS_CATEGORY = 2;
inline constexpr int IDS_FLOAT_NAME = 8;
inline constexpr int IDS_POINT3_NAME = 9;
inline constexpr int IDS_POSITION_NAME = 10;
inline constexpr int IDS_ROTATION_NAME = 11;
inline constexpr int IDS_SCALE_NAME = 12;
inline constexpr int IDS_GUP_NAME = 14;
inline constexpr int IDS_VISIBILITY_NAME = 15;

// Scene-file chunks of a controller.
inline constexpr USHORT kChunkCount = 0x1010;
inline constexpr USHORT kChunkName = 0x1030;
inline constexpr USHORT kChunkEmptyName = 0x1040;
inline constexpr USHORT kChunkArgument = 0x1050;

// Dialog resources and controls of the track-list editor.
inline constexpr int IDD_TRACK_DIALOG = 101;
inline constexpr int IDD_MOTION_ROLLUP = 102;
inline constexpr int IDC_ADD = 1002;
inline constexpr int IDC_DEL = 1003;
inline constexpr int IDC_CLEAR = 1004;
inline constexpr int IDC_SET_ACTIVE = 1005;
inline constexpr int IDC_TRACK_LIST = 1006;
inline constexpr int IDC_ARGUMENT_EDIT = 1007;
inline constexpr int IDC_ARGUMENT_SPIN = 1008;
inline constexpr int IDC_NAME_EDIT = 1009;
inline constexpr int IDC_CLEAR_ACTIVE = 1010;

// Items of the argument toolbar.
inline constexpr int ID_TOOLBAR_LABEL = 10000;
inline constexpr int ID_TOOLBAR_EDIT = 10001;
inline constexpr int ID_TOOLBAR_SPINNER = 10002;

} // namespace arglink
