#pragma once
// Material rules: which catalogue material (the material tool's catalogue,
// materials.lua) each asset material gets. A rules file is text, one rule a line:
//
//   # comment
//   PATTERN = CATALOGUE_NAME
//
// PATTERN is matched against the whole asset material name, ignoring ASCII case;
// '*' stands for any run of characters and '?' for any one (of bytes: names
// are UTF-8). The line splits at its last '='; blanks around both sides are
// dropped. The first rule that matches wins; a name no rule matches gets
// "default" (a last rule "* = NAME" changes that).
#include <string>
#include <string_view>
#include <vector>

namespace zyimport {

struct MaterialRule {
    std::string pattern;
    std::string catalogueName;
};

class MaterialRules {
public:
    MaterialRules() = default;
    // Parses rules text; throws zy::ExtException "NAME: line L: what" for a
    // malformed line (no '=', an empty pattern or name).
    static MaterialRules Parse(std::string_view text, const std::string& name);
    // Reads and parses a rules file (its path names it in errors).
    static MaterialRules Load(const std::string& path);

    // The catalogue name for an asset material name.
    const std::string& CatalogueName(std::string_view materialName) const;
    const std::vector<MaterialRule>& Rules() const { return rules_; }

private:
    std::vector<MaterialRule> rules_;
};

// Glob match of a whole text ('*', '?', ASCII case ignored), without recursion
// and in time proportional to pattern length times text length.
bool GlobMatch(std::string_view pattern, std::string_view text);

} // namespace zyimport
