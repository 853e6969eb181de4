// The persisted device list, stored under "MZ7CG" + "DeviceList".
//
// Kept sorted by place number (PlaceNrCollator, a text order) with at most
// one record per device id: adding a record whose id is known replaces the
// old one. Loaded lists (Init) register every record's key-change callback
// and save themselves after a master-key change. A list made by plain
// construction (the temporary list of an import) is never saved.
//
// Ids are matched on their encrypted form: under one master cipher with
// its fixed zero IV, two fields hold the same value exactly when their
// cipher texts are equal, so a lookup needs no decryption. Only records
// whose id reads as "" (empty, damaged, another key) need decrypting.
#pragma once

#include "store/ASerializer.h"
#include "store/Device.h"
#include "store/ExportedList.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class DeviceList : public ASerializer<DeviceList> {
public:
    using ExportedList = kwo::ExportedList;

    DeviceList() = default;
    ~DeviceList() override;

    void Fields(platform::JsonFields& f) override;
    std::string SerializerIdExt() const override { return "DeviceList"; }
    void Init() override;

    void AddDevice(const std::shared_ptr<Device>& device);
    // The same as AddDevice for each record in order, but with one id index
    // and one sort for the whole batch (an import of thousands of records).
    // Records with equal place numbers may end in another order, which the
    // list leaves undefined anyway.
    void AddDevices(std::span<const std::shared_ptr<Device>> devices);
    void RemoveDevice(const std::shared_ptr<Device>& device);
    const std::vector<std::shared_ptr<Device>>& GetDeviceList() const { return mDeviceList; }
    void Clear();
    void Dispose();
    void OnKeyChangedFinishedCallback();

    // Ids compare as exact texts; none exports every record.
    std::string ExportToJson(
        const std::optional<std::vector<std::string>>& deviceIdList = std::nullopt) const;
    static std::unique_ptr<DeviceList> ImportFromJson(std::string_view json);

private:
    friend class DeviceListManager;

    // The import without its final sort: the manager sorts once after
    // merging, so sorting the temporary list first would be wasted work.
    static std::unique_ptr<DeviceList> ImportUnsorted(std::string_view json);
    void Merge(std::span<const std::shared_ptr<Device>> devices, bool sortFlag);
    void Sort();

    std::vector<std::shared_ptr<Device>> mDeviceList;
    bool mAddedFinishedCallbackFlag = false;
};

} // namespace kwo
