#pragma once
// The animation side of the scripting bridge: the time slider, animation (auto-
// key) mode, controller values and keys, and sub-animatables (a node's transform
// parts, a controller's tracks, material and light parameters) reached by name
// and given controllers. Registered by ScriptHost beside its object functions:
//
//   getTime(), setTime(ticks)                  the time slider (4800 ticks a second)
//   getAnimate(), setAnimate(on)               animation mode: value edits make keys
//   getValue(ctrl [, t])                       the value at t (default: the slider)
//   setValue(ctrl, value [, t])                sets the value at t (absolute)
//   getKeyTimes(ctrl), addKey(ctrl, t), deleteKey(ctrl, t)
//   subAnimNames(obj)                          names of the sub-animatables, in order
//   getSubController(obj, path)                the controller at "A/B/C" or at a
//                                              1-based index, nil when none
//   assignController(obj, path, ctrl)          gives the sub-animatable at path the
//                                              controller (it takes over the old
//                                              one's value); true when taken
//   getTracks(ctrl)                            an argument-keyed controller's tracks:
//                                              {argument, name, active, controller}
//                                              in order, and the field static (nil
//                                              for other controllers)
//   setTrack(ctrl, i, {argument =, name =})    edits track i (1-based) as the editors do
//
// Values by the controller's kind: a number (float), {x, y, z} (point, position;
// scale factors), {x, y, z, w} (rotation, the host's quaternion; setValue also
// takes {axis = {x, y, z}, angle = degrees}), four rows of three (transform).
struct lua_State;

namespace zyhost {

void RegisterAnimationFunctions(lua_State* L);

} // namespace zyhost
