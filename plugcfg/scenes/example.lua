-- Completes the bundled example scene for the exporter: the user-defined text
-- of every node and the engine materials of the host materials. example.json
-- holds the vehicle's hierarchy, meshes (smoothing groups, two map channels),
-- shapes, helpers, lights, a bone chain with a skinned hose and host materials
-- (a multi/sub-object material with an empty slot, a two-sided material, a deck
-- material, bitmaps with texture transforms, a composite map of three layers)
-- and no plug-in object; this script adds what the exporter reads on top of
-- them, the argument-keyed animation included. ./scripts/example.sh runs it with the plug-ins loaded:
--
--   zyhost script plugcfg/scenes/example.json plugcfg/scenes/example.lua \
--       --save out/example-scene.json
--   zyhost export out/example-scene.json -o out/example.zym

local function text(nodeName, userProps)
    local node = getNodeByName(nodeName)
    assert(node, "no node " .. nodeName)
    node.userProps = userProps
end

-- The vehicle itself is a plain helper: no connector of its own.
text("Vehicle", "NO_CONNECTOR = 1")

-- Every kind of value, TYPE flags, the damage argument.
text("Hull", table.concat({
    'TYPE = "renderable|collision_shell"',
    'mass = 1200.5',
    'crew = uint(3)',
    'label = "hull"',
    'size = vec2(4, 2)',
    'centre = vec3(0, 0.5, 0)',
    'tint = vec4(1, 0.5, 0.25, 1)',
    'door = argument(3)',
    'glow = animation(2, 0, 0, 1, 1)',
    'sway = animation_vec2(4, 0, vec2(0, 0), 1, vec2(0.1, 0.2))',
    'armour = array(10, 20, 30)',
    'DAMAGE_ARGUMENT = 5',
}, ", "))
text("Cockpit", 'TYPE = "renderable", SMOOTH_NORMALS = 1')
text("Fender_Right", 'TYPE = "renderable", mirrored = "yes"')
text("Rails", 'TYPE = "collision_line"')
text("Antenna", 'TYPE = "renderable"')

-- The model's bounding box; argument key times are scaled to 100 frames. A
-- model with bones needs it, so example.json carries this text itself (the
-- plain scene exports too):
--   Bounds: TYPE = "bounding_box", maxFrame = 100, NO_CONNECTOR = 1

-- Two levels of detail, nearest first whatever the order here.
text("Lod", 'TYPE = "lod_root", Lod_Low = vec2(50, 200), Lod_High = vec2(0, 50)')

-- A two-digit display: (digit index, scale, count, offset) per digit mesh.
text("Counter", 'TYPE = "number_root", Digit_0 = vec4(0, 0.1, 1, 0), Digit_1 = vec4(1, 0.1, 1, 0)')

-- Connectors: attachment points with properties.
text("Hook_Tow", 'strength = 25000, kind = "tow", open = argument(7)')
text("Hook_Muzzle", 'calibre = 0.12')

-- Engine materials from the catalogue (plugcfg/materials.lua), through the
-- material tool's script functions (ZyMaterialTool must be loaded). The deck
-- material needs none.
assert(SetMaterial, "the material tool (ZyMaterialTool) is not loaded")
local engine = {
    { "Hull_Paint", "building" },
    { "Hull_Trim", "default" },
    { "Glass", "glass" },
    { "Turret", "default" },
    { "Lines", "lines" },
    { "Digits", "default" },
}
for _, pair in ipairs(engine) do
    local material = getMaterialByName(pair[1])
    assert(material, "no material " .. pair[1])
    SetMaterial(material, pair[2])
    assert(IsMaterial(material, pair[2]) == 1, pair[1] .. " did not take " .. pair[2])
end

-- Lights and fake lights. The spot projects a map; its softness and specular
-- amount go into the light. A flat quad is one fake spot light; the shape's
-- corners are fake spot lights pointing along -X of its lights_direction helper.
text("Spotlight", 'specular_amount = 0.5, softness = 0.2, skin_argument = uint(6)')
text("Runway_Light", 'TYPE = "fake_lights", light_type = "spot", '
    .. 'tex_coords_lb_back = vec2(0.5, 0), tex_coords_rt_back = vec2(1, 0.5)')
text("Nav_Lights", 'TYPE = "fake_lights", light_type = "spot", size = 0.15, '
    .. 'tex_coords_lb = vec2(0, 0), tex_coords_rt = vec2(0.5, 0.5)')
SetMaterial(getMaterialByName("Glow"), "fake_lights")

-- The cockpit glass changes colour on argument 6: its engine colour is the
-- host material's diffuse colour, animated by an argument-keyed controller.
local glass = getMaterialByName("Glass")
SetUserUniforms(glass, "glassColor = {'DIFFUSE_COLOR'}")
local tint = CreatePoint3ArgLinkCtrl()
assert(assignController(glass, "Shader Basic Parameters/Parameters/Diffuse Color", tint))
SetCurrentArgument(6)
AppendCurrentArgument(tint)
ActivateCurrentArgument(tint)
setAnimate(true)
setValue(tint, {0.8, 0.9, 1}, 0)
setValue(tint, {1, 0.4, 0.2}, 4800)
setAnimate(false)


-- Moving parts, each on an argument of its own: the door swings open on
-- argument 3 (the hull's "door" property names the same argument), the road
-- wheel turns on argument 0, the warning lamp shows from the middle of
-- argument 8.
text("Door", 'TYPE = "renderable"')
text("Gear", 'TYPE = "renderable"')
text("Warning_Lamp", 'TYPE = "renderable"')

-- Keys a new argument-keyed controller on one argument: `keys` are
-- {time, value} pairs, set in animation mode on the argument's own track.
local function keyOnArgument(controller, argument, keys)
    SetCurrentArgument(argument)
    AppendCurrentArgument(controller)
    ActivateCurrentArgument(controller)
    setAnimate(true)
    for _, key in ipairs(keys) do
        setValue(controller, key[2], key[1])
    end
    setAnimate(false)
end

local swing = CreateRotationArgLinkCtrl()
assert(assignController(getNodeByName("Door"), "Transform/Rotation", swing))
keyOnArgument(swing, 3, {
    { 0, { axis = { 0, 0, 1 }, angle = 0 } },
    { 4800, { axis = { 0, 0, 1 }, angle = 100 } },
})

local wheel = CreateRotationArgLinkCtrl()
assert(assignController(getNodeByName("Gear"), "Transform/Rotation", wheel))
keyOnArgument(wheel, 0, {
    { 0, { axis = { 0, 1, 0 }, angle = 0 } },
    { 2400, { axis = { 0, 1, 0 }, angle = 90 } },
    { 4800, { axis = { 0, 1, 0 }, angle = 180 } },
})

local shown = CreateVisibilityArgLinkCtrl()
assert(setController(getNodeByName("Warning_Lamp"), "visibility", shown))
keyOnArgument(shown, 8, { { 2400, 1 } })

-- The hose is skinned to a chain of three bones (the Skin modifier's weights
-- are in example.json); the engine draws it as a skin node. The nozzle at its
-- end is an attachment point, which also keeps the bones in use when the
-- plain scene is exported without engine materials.
text("Hose", 'TYPE = "renderable"')
text("Hose_Nozzle", 'kind = "fuel", flow = 40')
-- The middle bone bends the hose on argument 9.
local bend = CreateRotationArgLinkCtrl()
assert(assignController(getNodeByName("Hose_Bone_2"), "Transform/Rotation", bend))
keyOnArgument(bend, 9, {
    { 0, { axis = { 0, 0, 1 }, angle = 0 } },
    { 4800, { axis = { 0, 0, 1 }, angle = 45 } },
})

-- The nose is two panels smoothed across their seam. Their material layers a
-- decal and an occlusion map over the base map; the decal slides along U and V
-- on argument 10, the occlusion map stays where the host map puts it. The
-- composite map names its layers from 1: "Layer 2" is the decal layer (the
-- material tool's layer 1).
text("Nose_Upper", 'TYPE = "renderable", SMOOTH_NORMALS = 1')
text("Nose_Lower", 'TYPE = "renderable", SMOOTH_NORMALS = 1')
local decals = getMaterialByName("Decals")
SetMaterial(decals, "layered")
SetUserUniforms(decals, "decalShift = {'DECAL_UV_OFFSET'};\r\nocclusionShift = {'AMBIENT_OCCLUSION_UV_OFFSET'}")
local decalCoordinates = "Maps/Diffuse Color/Parameters/Layer 2/Coordinates/Parameters/"
local slideU = CreateFloatArgLinkCtrl()
local slideV = CreateFloatArgLinkCtrl()
assert(assignController(decals, decalCoordinates .. "U Offset", slideU))
assert(assignController(decals, decalCoordinates .. "V Offset", slideV))
keyOnArgument(slideU, 10, { { 0, 0 }, { 4800, 0.5 } })
keyOnArgument(slideV, 10, { { 0, 0 }, { 2400, 0.25 }, { 4800, 0.25 } })
