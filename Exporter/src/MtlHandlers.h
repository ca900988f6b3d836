#pragma once
// MaxHandler: the uniform-text functions that take a uniform's value from the
// host standard material the engine material sits on (colours, specular level
// and glossiness, map amounts, the U/V offsets of the diffuse map's layers).
// A parameter animated by an argument-keyed controller gives an animated
// uniform; any other value a static one.
#include "FuncHandler.h"
#include "PropertyList.h"
#include "maxsdk/Max.h"

namespace zyexp {

class MtlKeeper;

class MaxHandler : public lu::FuncHandler {
public:
    MaxHandler(Mtl* material, model::PropertyList& uniforms, model::AnimatedPropertyList& animated)
        : material_(material), uniforms_(uniforms), animated_(animated)
    {
    }

    // True when the value's first word names one of the handler's functions.
    bool canHandle(const zy::string& name, const lu::ValueList& values) const override;
    // Appends the uniform to the static or the animated list; raises
    // "Wrong arguments number in '<function>'." when words follow the name and
    // "Can't set uniform '<name>' from material '<material>'." when the
    // function yields nothing.
    void handle(const zy::string& name, const lu::ValueList& values) override;

private:
    Mtl* material_;
    model::PropertyList& uniforms_;
    model::AnimatedPropertyList& animated_;
};

// Adds MaxHandler to the handlers of every uniform text the keeper runs.
void addMaxHandler(MtlKeeper& keeper);

} // namespace zyexp
