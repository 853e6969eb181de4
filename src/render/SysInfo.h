// Facts about the device the rendering toolkit chooses resources by.
#pragma once

#include <cstdint>

namespace kwo {

class SysInfo {
public:
    // The device memory in MB as the platform reports it. Some phones
    // report sizes past 2 GB as a negative 32-bit value; those get 4096
    // added, which is what the phone meant.
    static int32_t SystemMemorySize();
};

} // namespace kwo
