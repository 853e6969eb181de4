// The names of the 32 drawing layers, as the project settings give them,
// and masks built from names. Unnamed layers have an empty name. The names
// are the project's, shared by every scene in the process.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kwo::platform {

class LayerMask {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names layers 0..31; an empty name unnames it. Other numbers are ignored.
    static void SetLayerName(int layer, std::string name);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Back to "Default", "TransparentFX", "Ignore Raycast", "Water", "UI".
    static void Reset();
};

} // namespace kwo::platform
