// The scene component that owns the app's device list for the whole run.
//
// It makes the store's DeviceListManager when it is created (which loads
// the list from the settings store) and disposes it when destroyed; pages
// reach it as DeviceListManagerScript::Instance(). Every change is saved at
// once by the manager.
#pragma once

#include "session/ListManagerScript.h"
#include "store/DeviceListManager.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class DeviceListManagerScript : public ListManagerScript<DeviceListManagerScript, DeviceListManager> {
public:
    DeviceListManagerScript() = default;

    void AddDevice(const std::shared_ptr<Device>& device);
    void RemoveDevice(const std::shared_ptr<Device>& device);
    // A record of the list changed in place: re-sorted into the list and saved.
    void UpdateDevice(const std::shared_ptr<Device>& device);
    // Sorted by place number; empty before creation and after destruction.
    const std::vector<std::shared_ptr<Device>>& GetDeviceList() const;
    std::string ExportDeviceListToJson(
        const std::optional<std::vector<std::string>>& deviceIdList = std::nullopt) const;
    bool ImportDeviceListFromJson(std::string_view json);
    void DeleteDeviceList();
    void DeleteAll();
};

} // namespace kwo
