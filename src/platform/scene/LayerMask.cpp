/*
 * Looks up, renames and combines the 32 layer names held in the current AppContext. Queries and
 * edits go through Names(), which returns a reference to that table, so a rename shows in later
 * lookups.
 */
#include "platform/scene/LayerMask.h"

#include "platform/base/AppContext.h"

#include <array>

namespace kwo::platform {

namespace {
std::array<std::string, 32> Defaults()
{
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}
// Layer names are the app's settings: each app has its own table.
struct LayerNames {
    std::array<std::string, 32> names = Defaults();
};
std::array<std::string, 32>& Names()
{
    return AppContext::Current().Get<LayerNames>().names;
}
} // namespace

int LayerMask::NameToLayer(std::string_view name)
{
    // Without this, an empty name would match the first unnamed slot, such as 3 in the defaults.
    if (name.empty())
        return -1;
    const auto& names = Names();
    // With duplicate names the lowest layer wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : std::string{};
}

void LayerMask::SetLayerName(int layer, std::string name)
{
    if (layer >= 0 && layer < 32)
        Names()[static_cast<size_t>(layer)] = std::move(name);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    // Unsigned, so layer 31 can be shifted too. "Default" and "UI" give 1 | 32 = 33 with the
    // default names.
    unsigned mask = 0;
    for (std::string_view n : names)
        if (const int layer = NameToLayer(n); layer >= 0)
            mask |= 1u << layer;
    return static_cast<int>(mask);
}

void LayerMask::Reset()
{
    Names() = Defaults();
}

} // namespace kwo::platform
