// The small enumerations shared by the scheduler, its tasks and the yield
// instructions: the command a task carries, the layer bit sets that select
// tasks for pause/stop/restart masks, and the kind of tick being run.
//
// They live at namespace scope so the instruction headers need not include
// the scheduler; CoroutineProperties and CoroutineScheduler re-export them
// under the names the app uses (CoroutineProperties::CommandType, ...).
#pragma once

#include <cstdint>

namespace kwo {

enum class CommandType : int32_t {
    NONE = 0,
    PAUSE = 1,
    STOP = 2,
    QUIT = 3,
    RESTART = 4,
};

enum class LayerType : uint32_t {
    NONE = 0,
    LAYER_0 = 1u << 0,
    LAYER_1 = 1u << 1,
    LAYER_2 = 1u << 2,
    LAYER_3 = 1u << 3,
    LAYER_4 = 1u << 4,
    LAYER_5 = 1u << 5,
    LAYER_6 = 1u << 6,
    LAYER_7 = 1u << 7,
    LAYER_8 = 1u << 8,
    LAYER_9 = 1u << 9,
    LAYER_10 = 1u << 10,
    LAYER_11 = 1u << 11,
    LAYER_12 = 1u << 12,
    LAYER_13 = 1u << 13,
    LAYER_14 = 1u << 14,
    LAYER_15 = 1u << 15,
    LAYER_16 = 1u << 16,
    LAYER_17 = 1u << 17,
    LAYER_18 = 1u << 18,
    LAYER_19 = 1u << 19,
    LAYER_20 = 1u << 20,
    LAYER_21 = 1u << 21,
    LAYER_22 = 1u << 22,
    LAYER_23 = 1u << 23,
    LAYER_24 = 1u << 24,
    LAYER_25 = 1u << 25,
    LAYER_26 = 1u << 26,
    LAYER_27 = 1u << 27,
    LAYER_28 = 1u << 28,
    LAYER_29 = 1u << 29,
    LAYER_30 = 1u << 30,
    LAYER_31 = 1u << 31,
};

constexpr LayerType operator|(LayerType a, LayerType b)
{
    return static_cast<LayerType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr LayerType operator&(LayerType a, LayerType b)
{
    return static_cast<LayerType>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr uint32_t LayerBits(LayerType layer)
{
    return static_cast<uint32_t>(layer);
}
// A mask selects a layer set when they share at least one bit; NONE never matches.
constexpr bool LayerMatches(LayerType layer, uint32_t mask)
{
    return (LayerBits(layer) & mask) != 0;
}

enum class UpdateType : int32_t {
    START = 0,
    NORMAL = 1,
    LATE = 2,
    FIXED = 3,
    ONRENDEROBJECT = 4,
};

} // namespace kwo
