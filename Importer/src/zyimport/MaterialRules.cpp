/*
 * Turns rules text into an ordered list of pattern and catalogue-name pairs, and answers for an
 * asset material name the catalogue name of the first rule whose glob matches it. Load reads the
 * whole file and hands the text to Parse, which throws on the first malformed line. CatalogueName
 * tries the rules in file order through GlobMatch and falls back to "default".
 */
#include "zyimport/MaterialRules.h"

#include <fstream>
#include <sstream>

#include "zy/ExtException.h"

namespace zyimport {

namespace {

// CatalogueName returns this by reference, so it needs static lifetime.
const std::string kDefault = "default";

// ASCII only: UTF-8 bytes pass through unchanged, so non-ASCII letters must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
    // The classic greedy matcher with one backtrack point: on a mismatch the
    // last '*' takes one more character.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

MaterialRules MaterialRules::Parse(std::string_view text, const std::string& name) {
    MaterialRules rules;
    int lineNumber = 0;
    // The "<=" reads a last line without a newline; empty text yields one blank line and no rules.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // The last '=' splits, so "a=b = c" gives pattern "a=b" and catalogue "c".
        const std::size_t eq = line.rfind('=');
        if (eq == std::string_view::npos)
            ZY_THROWF("%s: line %d: expected PATTERN = CATALOGUE_NAME", name.c_str(), lineNumber);
        const std::string_view pattern = Trim(line.substr(0, eq)), catalogue = Trim(line.substr(eq + 1));
        if (pattern.empty()) ZY_THROWF("%s: line %d: the pattern before '=' is empty", name.c_str(), lineNumber);
        if (catalogue.empty()) ZY_THROWF("%s: line %d: the catalogue name after '=' is empty", name.c_str(), lineNumber);
        rules.rules_.push_back({std::string(pattern), std::string(catalogue)});
    }
    return rules;
}

MaterialRules MaterialRules::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ZY_THROWF("%s: the material rules file cannot be read", path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) ZY_THROWF("%s: the material rules file cannot be read", path.c_str());
    return Parse(text.str(), path);
}

const std::string& MaterialRules::CatalogueName(std::string_view materialName) const {
    for (const MaterialRule& r : rules_)
        if (GlobMatch(r.pattern, materialName)) return r.catalogueName;
    return kDefault;
}

} // namespace zyimport
