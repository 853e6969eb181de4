/*
 * Translates layer names into numbers and bit masks using the registered instance's list, where a
 * name's position is its number.
 */
#include "render/LayerManagerScript.h"

#include "platform/scene/LayerMask.h"

namespace kwo {

using namespace platform;

void LayerManagerScript::Awake()
{
    BaseSingletonScript::Awake();
    // The static lookups read only the registered instance, so no other needs a list.
    if (!IsRegisteredInstance())
        return;
    if (Layers.empty())
        for (int i = 0; i < 32; ++i)
            Layers.push_back(LayerMask::LayerToName(i));
}

int32_t LayerManagerScript::GetLayerNr(std::string_view layerName)
{
    LayerManagerScript* self = Instance();
    if (!self || layerName.empty())
        return -1;
    for (size_t i = 0; i < self->Layers.size(); ++i)
        if (self->Layers[i] == layerName)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t LayerManagerScript::GetLayerValue(std::string_view layerName)
{
    const int32_t nr = GetLayerNr(layerName);
    return nr < 0 ? 0 : GetLayerValue(nr);
}

int32_t LayerManagerScript::GetLayerValue(int32_t layerNr)
{
    if (layerNr < 0)
        return 0;
    // The modulo keeps the shift below 32, beyond which it is undefined: 33 gives 1 << 1 = 2.
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(layerNr) % 32u));
}

const std::vector<std::string>& LayerManagerScript::GetLayerNames()
{
    // Static, so the returned reference outlives the call.
    static const std::vector<std::string> kNone;
    LayerManagerScript* self = Instance();
    return self ? self->Layers : kNone;
}

} // namespace kwo
