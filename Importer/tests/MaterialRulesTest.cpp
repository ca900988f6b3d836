/*
 * Checks the glob matcher and the rules parser. Patterns must cover the whole name, with only
 * ASCII letters folded. The first matching line decides the catalogue name, with "default" as the
 * fallback. Malformed lines raise an error that names the file and the 1-based line.
 */
#include <gtest/gtest.h>

#include "zy/ExtException.h"
#include "zyimport/MaterialRules.h"

namespace zyimport {
namespace {

TEST(MaterialRulesTest, GlobPatternsMatchWholeNamesIgnoringAsciiCase) {
    struct Case {
        const char *pattern, *name;
        bool matches;
    };
    // Two hundred a's and no b, so no spreading of the stars over the name can match the final b.
    const std::string longName(200, 'a');
    const Case cases[] = {
        {"Glass", "glass", true},        {"Glass", "Glass_01", false},   {"Glass*", "GLASS_01", true},
        {"*glass*", "WindowGlassLeft", true}, {"*_??", "Hull_01", true}, {"*_??", "Hull_1", false},
        {"*a*b*c", "aXbYc", true},       {"*a*b*c", "aXbYcZ", false},    {"*", "", true},
        {"?", "", false},                {"Tür*", "Tür Ω", true},        {"TÜR*", "Tür", false}, // only ASCII folds
        {"a*a*a*a*a*b", longName.c_str(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(MaterialRulesTest, FirstMatchingRuleWinsAndDefaultElse) {
    const MaterialRules rules = MaterialRules::Parse("# engine materials\n\n  Glass* = glass  \n*glass* = building\r\n"
                                                     "a=b = lines\n",
                                                     "rules.txt");
    // This name matches both rules case-insensitively, and the earlier Glass* line gives the
    // answer.
    EXPECT_EQ(rules.CatalogueName("Glass_Front"), "glass");
    EXPECT_EQ(rules.CatalogueName("TintedGlass"), "building");
    EXPECT_EQ(rules.CatalogueName("a=b"), "lines") << "the line splits at its last '='";
    EXPECT_EQ(rules.CatalogueName("Paint"), "default");
    // A catch-all rule takes the place of the fallback.
    EXPECT_EQ(MaterialRules::Parse("* = building", "r").CatalogueName("Paint"), "building");
}

TEST(MaterialRulesTest, MalformedLinesNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"Glass = glass\njust a name", "rules.txt: line 2: expected PATTERN = CATALOGUE_NAME"},
        {"# c\n = glass", "rules.txt: line 2: the pattern before '=' is empty"},
        {"Glass =  \n", "rules.txt: line 1: the catalogue name after '=' is empty"},
    };
    for (const auto& [text, message] : cases) {
        try {
            MaterialRules::Parse(text, "rules.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const zy::ExtException& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

} // namespace
} // namespace zyimport
