/*
 * Hands each change to the one loaded list and then saves it, even when the list found nothing to
 * change.
 */
#include "store/DeviceListManager.h"

namespace kwo {

DeviceListManager::DeviceListManager()
    : mDeviceList(DeviceList::Load(mcDeviceListId))
{
}

DeviceListManager::~DeviceListManager()
{
    mDeviceList->Dispose();
}

void DeviceListManager::AddDevice(const std::shared_ptr<Device>& device)
{
    mDeviceList->AddDevice(device);
    mDeviceList->Save();
}

void DeviceListManager::RemoveDevice(const std::shared_ptr<Device>& device)
{
    mDeviceList->RemoveDevice(device);
    mDeviceList->Save();
}

void DeviceListManager::UpdateDevice(const std::shared_ptr<Device>& device)
{
    mDeviceList->UpdateDevice(device);
    mDeviceList->Save();
}

const std::vector<std::shared_ptr<Device>>& DeviceListManager::GetDeviceList() const
{
    return mDeviceList->GetDeviceList();
}

std::string DeviceListManager::ExportDeviceListToJson(
    const std::optional<std::vector<std::string>>& deviceIdList) const
{
    return mDeviceList->ExportToJson(deviceIdList);
}

bool DeviceListManager::ImportDeviceListFromJson(std::string_view json)
{
    auto batch = DeviceList::ImportBatchFromJson(json);
    // Rejected text gives an empty batch, which leaves the list's records as they were. Merge
    // moves place numbers out of the hints but only copies the device pointers, so the batch still
    // shows below whether it held devices.
    mDeviceList->Merge(batch.mDevices, batch.mHints, true);
    mDeviceList->Save();
    return !batch.mDevices.empty();
}

void DeviceListManager::DeleteDeviceList()
{
    // Clear keeps the list's key-change-finished callback registered, unlike Dispose, so the
    // emptied list stays in use.
    mDeviceList->Clear();
    mDeviceList->Save();
}

void DeviceListManager::DeleteAll()
{
    DeviceList::Delete(mcDeviceListId);
}

} // namespace kwo
