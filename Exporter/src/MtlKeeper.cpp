#include "MtlKeeper.h"

namespace zyexp {

void MtlKeeper::reset()
{
    cache_.clear();
    channels_.clear();
}

zy::Ref<model::PropertiesSet> MtlKeeper::getMaterial(Mtl*, int, const char*, INode*)
{
    // Materials are not exported yet: every request gets the default (none).
    return {};
}

const std::vector<int>& MtlKeeper::mapChannels(const model::PropertiesSet* material) const
{
    static const std::vector<int> none;
    auto it = channels_.find(material);
    return it == channels_.end() ? none : it->second;
}

} // namespace zyexp
