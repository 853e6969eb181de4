// The four fields of a device's QR label, cut from the label text.
//
// The values are exactly as they stand in the label (the name already
// shortened to its first 17 text units); blanks that pad a field to its
// width are still there. The Device setters trim them away when a record
// is made from these values.
#pragma once

#include <string>

namespace kwo {

struct DeviceLabel {
    std::string mDeviceId;
    std::string mDeviceName;
    std::string mPlaceNr;
    std::string mAesKey;
};

} // namespace kwo
