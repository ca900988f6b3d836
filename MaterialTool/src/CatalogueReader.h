#pragma once
// Reading the material catalogue, materials.lua: a Lua script that leaves a global
// table `materials` whose keys are material names and whose values describe them:
//
//   materials = {
//     building = {
//       shader_name = "building",
//       uniforms = { specularPower = "float(32)" },           -- "name=value" lines
//       textures = { diffuseMap = { tex = "Diffuse", channel = 0,
//                                   uniforms = { ... } } },
//       misc = { normals = true, opacity = "blend", depthBias = false,
//                shadowCaster = true, onlyShadowCaster = false },
//       allowed_nodes = { "model::RenderNode" },              -- node class names
//       allowed_objects = { "Mesh", "Spline", "Line" },
//       default_user_defines = { LOD = 2 },                   -- LOD = "2";
//     },
//   }
//
// Materials, uniform lines and user defines follow the traversal order of Lua 5.1's
// `next`. The keys "metal", "Concrete", "Ground", "Grass" and "billboard" are stored
// under the name "default". Values of the wrong type count as absent (a boolean
// field takes a boolean or a number, a text field a string or a number); keys that
// are neither strings nor numbers are skipped. Tables are read raw (metatables play
// no part), so reading runs no script code.
//
// Uniform lines are "name=value;\r\n": the exporter evaluates the joined text as the
// body of a Lua table constructor, so a line whose value does not already end in
// ";" or "," gets a ";" (without it two lines in a row are a syntax error). Lines
// are never cut, however long.
//
// The script runs with bounds, so that a catalogue that loops or allocates without
// end fails instead of hanging or exhausting the host: an instruction budget for
// compiling and running, a memory ceiling for the script state, a ceiling on the
// text copied out of it, and the property language's bounded string functions.
// Not bounded: programs the script starts (os.execute) and the time a short
// pattern may backtrack in C.
#include <cstddef>
#include <string>
#include <vector>

#include "MaterialDesc.h"

struct CatalogueLimits {
    std::size_t memoryBytes = std::size_t(64) << 20;
    long instructions = 20'000'000;
    std::size_t textBytes = std::size_t(32) << 20;
};

// Name of the script state that runs the catalogue.
inline constexpr char kCatalogueStateName[] = "MaterialsList::loadMaterialsList";

// The name a catalogue key or a saved attribute name is stored under.
std::string catalogueName(const std::string& key);

// Runs the catalogue at path (UTF-8) and appends its descriptions to out in
// traversal order. Raises zy::ExtException with the message shown to the artist:
//   "Can't load file: <path>. Reason: <Lua message>"   (missing or not valid Lua)
//   "Can't parse file: <path>. Reason: <Lua message>"  (the script failed, ran out
//                                                        of budget, or its text is
//                                                        over the ceiling)
//   "Parsing error in file:<path>"                      (no `materials` table)
//   "Can't parse material: <key>"                       (an entry is no table)
// Descriptions appended before a failure stay in out.
void readCatalogue(const std::string& path, std::vector<MaterialDesc>& out, const CatalogueLimits& limits = {});
