#pragma once
// The library's class descriptors, in the order the host asks for them:
// 0 the utility plug-in, 1 float, 2 point, 3 position, 4 rotation, 5 scale,
// 6 visibility, 7 the argument manager.
#include "maxsdk/ClassDesc.h"

namespace arglink {

inline constexpr int kNumClasses = 8;
// The descriptor of class i, null outside 0 ... 7.
ClassDesc* GetClassDesc(int i);

} // namespace arglink
