#include "NodeTypeText.h"

#include "Property.h"
#include "PropertyText.h"
#include "TextNumbers.h"
#include "lua_util.h"
#include "luaFuncHandlers.h"
#include "zy/ExtException.h"

namespace zyexp {

namespace {

// Keeps the reserved settings (and TYPE) as plain properties in their place,
// so that writing the properties back loses none of them. Only the value kinds
// the settings take are kept: a reserved name with another kind of value means
// nothing to the exporter.
class ReservedSettingsHandler : public lu::FuncHandler {
public:
    explicit ReservedSettingsHandler(model::PropertyList* properties) : properties_(properties) {}
    bool canHandle(const zy::string& name, const lu::ValueList& values) const override
    {
        return lu::isReservedName(name) && values.size() == 2 &&
               (values[0] == "float" || values[0] == "string");
    }
    void handle(const zy::string& name, const lu::ValueList& values) override
    {
        if (values[0] == "float")
            properties_->push_back(zy::makeRef<model::Property<float>>(name, lu::leadingFloat(values[1])));
        else
            properties_->push_back(zy::makeRef<model::Property<zy::string>>(name, values[1]));
    }

private:
    model::PropertyList* properties_;
};

} // namespace

bool setNodeType(INode* node, const std::string& type, const std::string& configDirectory)
{
    if (!node)
        return false;
    MSTR buffer;
    node->GetUserPropBuffer(buffer);
    const zy::string text = ToUTF8(buffer);
    if (text.empty())
        return false;

    model::PropertyList properties;
    model::AnimatedPropertyList animated;
    lu::ArrayMap arrays;
    const lu::HandlerList handlers{
        zy::makeRef<ReservedSettingsHandler>(&properties),
        zy::makeRef<lu::PropertiesHandler>(&properties),
        zy::makeRef<lu::AnimatedPropertiesHandler>(&animated),
        zy::makeRef<lu::ArrayHandler>(&arrays),
    };
    try {
        lu::parse(text, handlers, configDirectory);
    } catch (const zy::ExtException&) {
        return false;
    }

    auto typeProperty = zy::makeRef<model::Property<zy::string>>("TYPE", zy::string(type));
    bool replaced = false;
    for (size_t i = 0; i < properties.size() && !replaced; ++i) {
        if (properties[i]->valueKind() == model::ValueKind::String && properties[i]->name() == "TYPE") {
            properties.set(i, typeProperty);
            replaced = true;
        }
    }
    if (!replaced)
        properties.push_back(typeProperty);
    node->SetUserPropBuffer(FromUTF8(lu::userDefinesText(properties, animated, arrays)));
    return true;
}

} // namespace zyexp
