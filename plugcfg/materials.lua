-- Engine material catalogue of the material tool (ZyMaterialTool).
--
-- The tool runs this file once per session and reads the global table
-- `materials`. Each key is the name of an engine material as artists choose it
-- in the material editor; each value describes the material. Every key of a
-- description is optional.
--
--   shader_name           text: the engine's shader material.
--   uniforms              table name -> value: default shader constants. Each
--                         value is text in the user-defined property language
--                         ("vec3(1, 1, 1)", "float(0.5)", or a plain number).
--                         The tool shows them as "name=value;" lines; the
--                         artist's own uniforms may override only these names
--                         (and those of the texture snippets below).
--   textures              table engine slot name -> { tex, channel, uniforms }:
--                           tex       the host material's map slot that supplies
--                                     the texture ("Diffuse Color", "Bump", ...;
--                                     case does not matter),
--                           channel   the layer: 0 for a plain map; for a map
--                                     with sub-maps, layer n is sub-map 2 x n,
--                           uniforms  constants added only when the texture is
--                                     there (same form as `uniforms`).
--                         A texture without `tex` or `channel` is ignored. Slot
--                         names are the engine's: "Diffuse", "NormalMap",
--                         "Specular", "Decal", "Dirt", "Damage", "PuddlesMap",
--                         "SnowMap", "SelfIllumination", "AmbientOcclusion",
--                         "DamageNormalMap", "SpecularColor", "Reflection",
--                         "MetRoughMap", "GlassColorMap", "DamageMask",
--                         "FLIRMap".
--   misc                  table of switches:
--                           normals           (default true) the geometry
--                                             carries normals,
--                           opacity           "blend", "alpha_test" or
--                                             "sum_blend"; anything else is
--                                             opaque,
--                           depthBias         (default false),
--                           shadowCaster      (default true),
--                           onlyShadowCaster  (default false).
--                         Switches take true/false or numbers (0 is false).
--   allowed_nodes         list of model node classes the material may be used
--                         on ("model::RenderNode", "model::SkinNode",
--                         "model::FakeOmniLightsNode", ...); empty or absent:
--                         any node.
--   allowed_objects       list of "Mesh", "Spline", "Line"; empty or absent:
--                         any object.
--   default_user_defines  table name -> value: node properties every node with
--                         this material starts with; written as name = "value";
--
-- The materials "default" and "building" must exist: the tool gives "default"
-- to every material it marks, and the script function SetMaterial knows
-- "building_no_shadow", "default_no_shadow" and "only_shadow" as variants of
-- them. The names "metal", "Concrete", "Ground", "Grass" and "billboard" are
-- kept for old scenes and are stored as "default".
--
-- A value of the wrong kind counts as absent; a material that is not a table
-- stops the reading. Keep the file to tables, strings, numbers and booleans: it
-- runs with a budget of time and memory. A file that does not load is
-- reported once per session.

materials = {
    default = {
        shader_name = "def_material",
        uniforms = {
            diffuseShift = "vec2(0, 0)",
            specPower = "float(16)",
        },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
            NormalMap = {
                tex = "Bump",
                channel = 0,
                uniforms = { normalScale = "float(1)" },
            },
        },
    },

    building = {
        shader_name = "building",
        uniforms = {
            specFactor = "float(0.5)",
            specPower = "float(32)",
            reflectionValue = 0.1,
        },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
            NormalMap = {
                tex = "Bump",
                channel = 0,
                uniforms = { normalScale = "float(1)" },
            },
            Damage = {
                tex = "Displacement",
                channel = 0,
                uniforms = { damageLevel = "float(0)" },
            },
            DamageNormalMap = {
                tex = "Displacement",
                channel = 1,
                uniforms = { damageNormalScale = "float(1)" },
            },
            SelfIllumination = {
                tex = "Self-Illumination",
                channel = 0,
                uniforms = { selfIlluminationValue = "float(1)", selfIlluminationColor = "vec3(1, 1, 1)" },
            },
        },
        default_user_defines = { LOD = 2, SHADOW_LOD = 1 },
    },

    glass = {
        shader_name = "glass",
        uniforms = {
            glassColor = "vec3(0.8, 0.9, 1)",
            reflectionValue = 0.6,
        },
        textures = {
            GlassColorMap = { tex = "Filter Color", channel = 0 },
            Reflection = { tex = "Reflection", channel = 0 },
        },
        misc = { opacity = "blend", shadowCaster = false },
    },

    foliage = {
        shader_name = "foliage",
        uniforms = { alphaRef = "float(0.5)" },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
        },
        misc = { opacity = "alpha_test" },
        allowed_nodes = { "model::RenderNode", "model::SkinNode" },
        allowed_objects = { "Mesh" },
    },

    glow = {
        shader_name = "additive",
        uniforms = { glowColor = "vec3(1, 0.8, 0.4)", glowIntensity = "float(2)" },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
        },
        misc = { opacity = "sum_blend", normals = false, shadowCaster = false },
    },

    decal = {
        shader_name = "decal",
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
            Decal = {
                tex = "Diffuse Color",
                channel = 1,
                uniforms = { decalBlend = "float(1)" },
            },
        },
        misc = { opacity = "blend", depthBias = true, shadowCaster = false },
    },

    -- A base map with a decal and an occlusion layer over it: the diffuse map
    -- is a layered map (layer 0 base, layer 1 decal, layer 2 occlusion); the
    -- offsets are the layers' own, for the artist to take from the host map
    -- with DIFFUSE_UV_OFFSET, DECAL_UV_OFFSET and AMBIENT_OCCLUSION_UV_OFFSET.
    layered = {
        shader_name = "layered",
        uniforms = { diffuseShift = "vec2(0, 0)" },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
            Decal = {
                tex = "Diffuse Color",
                channel = 1,
                uniforms = { decalShift = "vec2(0, 0)" },
            },
            AmbientOcclusion = {
                tex = "Diffuse Color",
                channel = 2,
                uniforms = { occlusionShift = "vec2(0, 0)" },
            },
        },
    },

    lines = {
        shader_name = "lines",
        uniforms = { lineColor = "vec3(0.2, 0.2, 0.2)" },
        misc = { normals = false, shadowCaster = false },
        allowed_nodes = { "model::RenderNode" },
        allowed_objects = { "Line" },
    },

    fake_lights = {
        shader_name = "fake_lights",
        uniforms = { lightSize = "float(1)", lightIntensity = "float(1)" },
        textures = {
            Diffuse = { tex = "Diffuse Color", channel = 0 },
        },
        misc = { opacity = "sum_blend", normals = false, shadowCaster = false },
        allowed_nodes = {
            "model::FakeOmniLightsNode",
            "model::FakeSpotLightsNode",
            "model::AnimatedFakeOmniLightsNode",
            "model::AnimatedFakeSpotLightsNode",
        },
        -- Quads make one light each, shapes one per vertex.
        allowed_objects = { "Mesh", "Spline" },
    },

    shadow_volume = {
        shader_name = "shadow_only",
        misc = { normals = false, onlyShadowCaster = true },
    },
}
