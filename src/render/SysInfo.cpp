/*
 * Corrects the platform's memory figure in MB, so that -1096 becomes 3000.
 */
#include "render/SysInfo.h"

#include "platform/device/DeviceInfo.h"

namespace kwo {

int32_t SysInfo::SystemMemorySize()
{
    const int32_t reported = platform::DeviceInfo::SystemMemoryMb();
    return reported < 0 ? reported + 4096 : reported;
}

} // namespace kwo
