// Which point of a rectangle sits at its object's position; shared by the
// sprite and the text mesh. The values are stored in scenes, so they keep
// their numbers.
#pragma once

#include <cstdint>

namespace kwo {

enum class Origins : int32_t {
    ORIGIN_CENTER = 0,
    ORIGIN_TOPLEFT = 1,
    ORIGIN_BOTTOMLEFT = 2,
    ORIGIN_TOPCENTER = 3,
    ORIGIN_BOTTOMCENTER = 4,
    ORIGIN_LEFTCENTER = 5,
    ORIGIN_RIGHTCENTER = 6,
    ORIGIN_TOPRIGHT = 7,
    ORIGIN_BOTTOMRIGHT = 8,
};

} // namespace kwo
