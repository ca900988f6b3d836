-- Gives every material of a scene the material tool's attribute and an engine
-- material from the catalogue (plugcfg/materials.lua), so that the exporter
-- makes model materials of them. Run it with zyhost and save the result:
--
--   zyhost script plugcfg/scenes/example.json plugcfg/scenes/mark_materials.lua --save marked.json
--
-- Multi/sub-object materials pass the attribute on to their sub-materials (the
-- exporter reads the sub-materials). Materials named like a catalogue material
-- get that one ("glass", "foliage" ...), "Glass" gets "glass", the rest
-- "building".

local function catalogueName(m)
  local name = string.lower(m.name)
  for _, known in ipairs({ "glass", "foliage", "glow", "decal", "lines", "fake_lights" }) do
    if name == known then return known end
  end
  return "building"
end

local function mark(m)
  if m.class == "Multi/Sub-Object" then
    for _, sub in ipairs(m.subMaterials) do
      if sub then mark(sub) end
    end
  else
    SetMaterial(m, catalogueName(m))
  end
end

for _, m in ipairs(getMaterials()) do mark(m) end
for _, node in ipairs(getNodes()) do
  if node.material then mark(node.material) end
end
