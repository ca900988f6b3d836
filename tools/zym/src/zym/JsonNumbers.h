#pragma once
// Numbers in the JSON description. Single-precision values are written as
// their shortest decimal form, so that 0.1f reads "0.1" and still converts
// back to the same float. Values that JSON cannot hold are strings: "NaN"
// (the usual quiet NaN), "-NaN" (the same with the sign bit), "NaN(0x7fc00001)"
// (any other NaN, its bits in hex: 8 digits for single, 16 for double
// precision), "Infinity" and "-Infinity". Every bit of every value survives.
#include <string_view>

#include <nlohmann/json.hpp>

namespace zym {

nlohmann::ordered_json floatJson(float v);
nlohmann::ordered_json doubleJson(double v);

// Reads a number written by floatJson or doubleJson; false when j is neither.
bool jsonToDouble(const nlohmann::ordered_json& j, double& out);

// The value of a non-finite number's text; false for any other text.
bool floatFromText(std::string_view text, float& out);
bool numberFromText(std::string_view text, double& out);

} // namespace zym
