// The names of the 32 drawing layers by number, for code that finds layers
// by name; one per app. Layers left empty at creation take the platform's
// layer names.
//
//   int nr = LayerManagerScript::GetLayerNr("Gallery");   // -1 if unknown
//   int mask = LayerManagerScript::GetLayerValue(nr);     // 1 << nr
#pragma once

#include "util/BaseSingletonScript.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class LayerManagerScript : public BaseSingletonScript<LayerManagerScript> {
public:
    std::vector<std::string> Layers;
    KWO_SCENE_FIELDS(LayerManagerScript, platform::Component, Layers)

    // -1 for an unknown or empty name, or without a registry.
    static int32_t GetLayerNr(std::string_view layerName);
    // 1 << number; 0 for an unknown name.
    static int32_t GetLayerValue(std::string_view layerName);
    // 1 << (number mod 32); 0 for a negative number.
    static int32_t GetLayerValue(int32_t layerNr);
    // Empty without a registry.
    static const std::vector<std::string>& GetLayerNames();

    void Awake() override;
};

} // namespace kwo
