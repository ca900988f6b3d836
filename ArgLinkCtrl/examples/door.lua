local door = getNodeByName("Door")

-- The door swings on argument 2.
local swing = CreateRotationArgLinkCtrl()
assignController(door, "Transform/Rotation", swing)
SetCurrentArgument(2)            -- the slider moves to argument 2's time
AppendCurrentArgument(swing)     -- a track for argument 2
setTrack(swing, 1, {name = "Door swing"})
ActivateCurrentArgument(swing)   -- edits now key that track
setAnimate(true)
setValue(swing, {axis = {0, 0, 1}, angle = 0}, 0)
setValue(swing, {axis = {0, 0, 1}, angle = 90}, 4800)
setAnimate(false)

-- The door appears on argument 3.
local shown = CreateVisibilityArgLinkCtrl()
setController(door, "visibility", shown)
SetCurrentArgument(3)
AppendCurrentArgument(shown)     -- a new visibility track starts invisible
setTrack(shown, 1, {name = ""})  -- names are labels; empty ones are kept too
ActivateCurrentArgument(shown)
setAnimate(true)
setValue(shown, 1, 2400)         -- on from 2400 ticks
setAnimate(false)

-- Read back: argument 2 half open, argument 3 still hidden at its time 0.
SetCurrentArgument(2)
setTime(2400)
local q = getValue(swing)
assert(math.abs(q[3] - math.sin(math.rad(45) / 2)) < 1e-5)
assert(getValue(shown) == 0)
