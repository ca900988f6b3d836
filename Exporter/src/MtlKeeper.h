#pragma once
// The per-export material cache: host materials to shared model materials, with
// the list of host map channels that feed each material's texture-coordinate
// channels. Owned by the export driver, emptied at every export reset.
//
// Engine materials come from the material attribute that the material tool
// attaches to host materials (read only through IMaterialAttrib and
// IMaterialDesc); the deck material is read from its own parameters. Equal
// materials are shared: a new model material that equals one handed out
// before is replaced by that one, provided the two also agree on what the
// geometry export does with them (single-sidedness, which doubles triangles,
// and the map-channel list, which picks the texture coordinates).
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FuncHandler.h"
#include "PropertiesSet.h"
#include "maxsdk/Max.h"
#include "zy/Shared.h"

class IMaterialDesc;
class IMaterialAttrib;

namespace zyexp {

// What a material is asked for; the material attribute's allowed-object list
// uses the same numbers.
enum ObjectKind : int { ObjectKindMesh = 0, ObjectKindSpline = 1, ObjectKindLine = 2 };

class MtlKeeper {
public:
    // Adds handlers to the list that evaluates a material's uniform texts,
    // after the standard ones (plain and animated properties). Called once
    // per evaluated text with the host material, the export time and the two
    // lists the handlers fill.
    using UniformHandlerMaker = std::function<void(Mtl* material, TimeValue t, model::PropertyList& uniforms,
                                                   model::AnimatedPropertyList& animatedUniforms,
                                                   lu::HandlerList& handlers)>;

    // Empties the cache and the channel lists (the handler makers stay).
    void reset();
    void setTime(TimeValue t) noexcept { time_ = t; }
    TimeValue time() const noexcept { return time_; }

    void addUniformHandlers(UniformHandlerMaker maker) { handlerMakers_.push_back(std::move(maker)); }

    // The shared model material for a host material, or null where no model
    // material results (no material, no attribute, a refused material).
    // nodeClass is the class name the caller's model node will have, such as
    // "model::RenderNode"; node is the scene node asking (for messages).
    zy::Ref<model::PropertiesSet> getMaterial(Mtl* material, int objectKind, const char* nodeClass, INode* node);

    // The host map channels feeding texture-coordinate channels 0, 1, ... of a
    // material handed out by getMaterial (empty for an unknown material).
    const std::vector<int>& mapChannels(const model::PropertiesSet* material) const;

private:
    struct Made {
        zy::Ref<model::PropertiesSet> material;
        std::vector<int> channels;
    };

    // The attribute's allowed-node and allowed-object tests, with their messages.
    bool allows(IMaterialAttrib* attribute, Mtl* material, int objectKind, const char* nodeClass, INode* node);
    Made makeRegular(Mtl* material, int objectKind, const char* nodeClass, INode* node);
    Made makeDeck(Mtl* material, INode* node);
    bool readTextures(Mtl* material, IMaterialDesc& desc, model::PropertiesSet& out, std::vector<int>& channels,
                      std::string& textureUniforms);
    void readUniforms(Mtl* material, const std::string& defaultText, const std::string& userText,
                      model::PropertiesSet& out);
    bool runUniforms(Mtl* material, const std::string& text, model::PropertyList& uniforms,
                     model::AnimatedPropertyList& animated);
    zy::Ref<model::PropertiesSet> share(Mtl* material, Made made);

    TimeValue time_ = 0;
    std::unordered_map<Mtl*, zy::Ref<model::PropertiesSet>> cache_;
    std::vector<zy::Ref<model::PropertiesSet>> distinct_; // every material handed out, once
    std::unordered_map<const model::PropertiesSet*, std::vector<int>> channels_;
    std::vector<UniformHandlerMaker> handlerMakers_;
};

} // namespace zyexp
