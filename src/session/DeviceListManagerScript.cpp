/*
 * Passes each call on the device list to the manager that the base class owns. Without a manager,
 * as in a refused second instance, changes do nothing and queries give an empty list, an empty
 * text or false.
 */
#include "session/DeviceListManagerScript.h"

namespace kwo {

namespace {
// GetDeviceList returns a reference, so its empty answer must be an object that outlives the call;
// a temporary would dangle.
const std::vector<std::shared_ptr<Device>> kNoDevices;
}

void DeviceListManagerScript::AddDevice(const std::shared_ptr<Device>& device)
{
    if (mManager)
        mManager->AddDevice(device);
}

void DeviceListManagerScript::UpdateDevice(const std::shared_ptr<Device>& device)
{
    if (mManager)
        mManager->UpdateDevice(device);
}

void DeviceListManagerScript::RemoveDevice(const std::shared_ptr<Device>& device)
{
    if (mManager)
        mManager->RemoveDevice(device);
}

const std::vector<std::shared_ptr<Device>>& DeviceListManagerScript::GetDeviceList() const
{
    return mManager ? mManager->GetDeviceList() : kNoDevices;
}

std::string DeviceListManagerScript::ExportDeviceListToJson(
    const std::optional<std::vector<std::string>>& deviceIdList) const
{
    return mManager ? mManager->ExportDeviceListToJson(deviceIdList) : std::string();
}

bool DeviceListManagerScript::ImportDeviceListFromJson(std::string_view json)
{
    return mManager && mManager->ImportDeviceListFromJson(json);
}

void DeviceListManagerScript::DeleteDeviceList()
{
    if (mManager)
        mManager->DeleteDeviceList();
}

void DeviceListManagerScript::DeleteAll()
{
    if (mManager)
        mManager->DeleteAll();
}

} // namespace kwo
