#pragma once
// A material or light parameter animated by an argument-keyed controller, as
// an animated model property: the keys of the controller's one argument plus
// the controller's static value, sorted by key time.
#include "BaseProperty.h"
#include "zy/Shared.h"
#include "zy/String.h"

class IArgLinkCtrl;

namespace zyexp {

// True when some argument track of the controller has keys.
bool hasKeyedArgument(IArgLinkCtrl* controller);

// A float parameter into model::AnimatedProperty<float> named `name`, every
// value times `factor`. A controller whose tracks do not name exactly one
// argument raises "Argument with name '<name>' MUST have only one argument per
// parameter. Obj: <object>.".
zy::Ref<model::BaseProperty> argAnimatedFloat(IArgLinkCtrl* controller, const zy::string& name,
                                              const zy::string& object, double factor = 1.0);

// A point parameter (colours) into model::AnimatedProperty<osg::Vec3f>. Not
// exactly one argument raises "Light source MUST have only one argument per
// parameter.Obj: <object>." (for materials too).
zy::Ref<model::BaseProperty> argAnimatedVec3(IArgLinkCtrl* controller, const zy::string& name,
                                             const zy::string& object);

} // namespace zyexp
