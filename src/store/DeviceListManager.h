// Owner of the app's one device list for the whole run.
//
// Loads the list "MZ7CG" + "DeviceList" when created and disposes it when
// destroyed; every change made through it is saved at once. The scene
// component of the app wraps one instance of this class.
#pragma once

#include "store/DeviceList.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class DeviceListManager {
public:
    inline static const std::string mcDeviceListId = "MZ7CG";

    DeviceListManager();
    ~DeviceListManager();
    DeviceListManager(const DeviceListManager&) = delete;
    DeviceListManager& operator=(const DeviceListManager&) = delete;

    void AddDevice(const std::shared_ptr<Device>& device);
    void RemoveDevice(const std::shared_ptr<Device>& device);
    // DeviceList::UpdateDevice, then saved.
    void UpdateDevice(const std::shared_ptr<Device>& device);
    const std::vector<std::shared_ptr<Device>>& GetDeviceList() const;
    std::string ExportDeviceListToJson(
        const std::optional<std::vector<std::string>>& deviceIdList = std::nullopt) const;
    // True when the text held at least one device (checksum and JSON valid).
    // The list is saved in every case.
    bool ImportDeviceListFromJson(std::string_view json);
    void DeleteDeviceList();
    // Removes the stored entry; the loaded list stays in memory.
    void DeleteAll();

    DeviceList& List() { return *mDeviceList; }

private:
    std::unique_ptr<DeviceList> mDeviceList;
};

} // namespace kwo
