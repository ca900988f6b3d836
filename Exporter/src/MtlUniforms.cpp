// A material's uniforms: the catalogue's default text (with the texture
// snippets) defines them, the artist's user text may only override them.
#include <cctype>
#include <string>
#include <vector>

#include "MtlKeeper.h"
#include "Util.h"
#include "lua_util.h"
#include "luaFuncHandlers.h"
#include "zy/ExtException.h"

namespace zyexp {
namespace {

template <class P>
void removeProperty(model::TPropertyList<P>& list, const P* property)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == property) {
            list.erase(it);
            return;
        }
}

// Appends unless the list already holds a uniform of that name (of another
// type): a list never holds two uniforms of one name.
template <class P>
void appendUnique(model::TPropertyList<P>& list, const zy::Ref<P>& property)
{
    if (!list.has(property->name()))
        list.push_back(property);
}

// The catalogue writes its uniforms as "name=value" lines without a field
// separator, which the property language (a table constructor) would refuse
// as soon as there are two. Each line that does not end in "," or ";" gets a
// ";" so the lines read as the fields they are.
std::string separatedLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        size_t last = end;
        while (last > start && std::isspace(static_cast<unsigned char>(text[last - 1])))
            --last;
        out.append(text, start, last - start);
        if (last > start && text[last - 1] != ';' && text[last - 1] != ',')
            out += ';';
        out.append(text, last, next - last);
        start = next;
    }
    return out;
}

// The user's uniforms of one kind (static or animated) into the material's
// list of that kind: a user uniform replaces one of the same type and name in
// `own`, or joins `own` when `other` defines it; any other is invalid.
template <class P, class Q>
void overrideUniforms(const model::TPropertyList<P>& user, model::TPropertyList<P>& own,
                      const model::TPropertyList<Q>& other, std::vector<std::string>& invalid)
{
    for (const zy::Ref<P>& u : user) {
        if (const P* same = own.find(u->name(), u->valueKind())) {
            removeProperty(own, same);
            appendUnique(own, u);
        } else if (other.find(u->name(), u->valueKind())) {
            appendUnique(own, u);
        } else {
            invalid.push_back(u->name());
        }
    }
}

zy::string configDirectory()
{
    Interface* host = GetCOREInterface();
    const MCHAR* dir = host ? host->GetDir(APP_PLUGCFG_DIR) : nullptr;
    return dir ? ToUTF8(dir) : zy::string();
}

} // namespace

bool MtlKeeper::runUniforms(Mtl* material, const std::string& text, model::PropertyList& uniforms,
                            model::AnimatedPropertyList& animated)
{
    lu::HandlerList handlers{zy::makeRef<lu::PropertiesHandler>(&uniforms),
                             zy::makeRef<lu::AnimatedPropertiesHandler>(&animated)};
    for (const UniformHandlerMaker& make : handlerMakers_)
        make(material, time_, uniforms, animated, handlers);
    try {
        lu::parse(text, handlers, configDirectory());
        return true;
    } catch (const std::exception& e) {
        ZYEXP_MESSAGE("Uniforms: %s Material: %s.", e.what(), ToUTF8(material->GetName()).c_str());
        return false;
    }
}

void MtlKeeper::readUniforms(Mtl* material, const std::string& defaultText, const std::string& userText,
                             model::PropertiesSet& out)
{
    model::PropertyList& statics = out.uniforms();
    model::AnimatedPropertyList& animated = out.animatedUniforms();
    model::PropertyList userStatics;
    model::AnimatedPropertyList userAnimated;
    if (runUniforms(material, separatedLines(defaultText), statics, animated))
        runUniforms(material, userText, userStatics, userAnimated);

    std::vector<std::string> invalid;
    overrideUniforms(userStatics, statics, animated, invalid);
    overrideUniforms(userAnimated, animated, statics, invalid);
    if (invalid.empty())
        return;
    std::string text = "The following uniforms: ";
    for (size_t i = 0; i < invalid.size(); ++i)
        text += (i ? ", '" : "'") + invalid[i] + "'";
    text += " are ivalid. Material: " + ToUTF8(material->GetName()) + ".";
    ZYEXP_MESSAGE("%s", text.c_str());
}

} // namespace zyexp
