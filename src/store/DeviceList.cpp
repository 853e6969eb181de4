#include "store/DeviceList.h"

#include "store/Crypt.h"
#include "store/PlaceNrCollator.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kwo {

namespace {

Crypt::OnCryptKeyChangeFinishedCallback FinishedCallback(DeviceList* list)
{
    return Crypt::OnCryptKeyChangeFinishedCallback::Bind<&DeviceList::OnKeyChangedFinishedCallback>(list);
}

} // namespace

DeviceList::~DeviceList()
{
    if (mAddedFinishedCallbackFlag) {
        Dispose();
        return;
    }
    // A temporary list (an import) leaves records that moved on registered.
    // The ones that die with it are released in one pass rather than each
    // searching Crypt's list from its own destructor.
    std::vector<Crypt::OnCryptKeyChangeCallback> released;
    for (const auto& device : mDeviceList)
        if (device.use_count() == 1)
            if (auto callback = device->TakeCryptKeyChangeCallback())
                released.push_back(*callback);
    Crypt::RemoveCryptKeyChangeCallbacks(released);
}

void DeviceList::Fields(platform::JsonFields& f)
{
    ASerializer::Fields(f);
    f("mDeviceList", mDeviceList);
}

void DeviceList::Init()
{
    std::erase(mDeviceList, nullptr);
    if (!mAddedFinishedCallbackFlag) {
        Crypt::AddCryptKeyChangeFinishedCallback(FinishedCallback(this));
        mAddedFinishedCallbackFlag = true;
    }
    for (const auto& device : mDeviceList)
        device->AddCryptKeyChangeCallback();
}

void DeviceList::AddDevice(const std::shared_ptr<Device>& device)
{
    if (!device)
        return;
    std::shared_ptr<Device> existing;
    if (!device->DeviceId().empty()) {
        const std::string& encrypted = device->EncryptedDeviceId();
        for (const auto& record : mDeviceList)
            if (record->EncryptedDeviceId() == encrypted) {
                existing = record;
                break;
            }
    } else {
        for (const auto& record : mDeviceList)
            if (record->DeviceId().empty()) {
                existing = record;
                break;
            }
    }
    if (existing == device)
        return;
    if (existing)
        RemoveDevice(existing);
    device->AddCryptKeyChangeCallback();
    mDeviceList.push_back(device);
    Sort();
}

void DeviceList::AddDevices(std::span<const std::shared_ptr<Device>> devices)
{
    Merge(devices, true);
}

void DeviceList::Merge(std::span<const std::shared_ptr<Device>> devices, bool sortFlag)
{
    // Positions into mDeviceList; removed records leave a null slot until
    // the end, so positions stay valid through the batch.
    std::unordered_map<std::string_view, size_t> byEncryptedId;
    byEncryptedId.reserve(mDeviceList.size() + devices.size());
    for (size_t i = 0; i < mDeviceList.size(); ++i)
        byEncryptedId.emplace(mDeviceList[i]->EncryptedDeviceId(), i);
    // Records whose id reads as "", found only if the batch has such an id.
    std::optional<std::set<size_t>> emptyIds;

    std::vector<Crypt::OnCryptKeyChangeCallback> released;
    bool changed = false;

    auto removeAt = [&](size_t position) {
        auto& record = mDeviceList[position];
        auto indexed = byEncryptedId.find(record->EncryptedDeviceId());
        if (indexed != byEncryptedId.end() && indexed->second == position)
            byEncryptedId.erase(indexed);
        if (emptyIds)
            emptyIds->erase(position);
        if (auto callback = record->TakeCryptKeyChangeCallback())
            released.push_back(*callback);
        record.reset();
    };

    for (const auto& device : devices) {
        if (!device)
            continue;
        const bool emptyId = device->DeviceId().empty();
        std::optional<size_t> match;
        if (!emptyId) {
            auto found = byEncryptedId.find(device->EncryptedDeviceId());
            if (found != byEncryptedId.end())
                match = found->second;
        } else {
            if (!emptyIds) {
                emptyIds.emplace();
                for (size_t i = 0; i < mDeviceList.size(); ++i)
                    if (mDeviceList[i] && mDeviceList[i]->DeviceId().empty())
                        emptyIds->insert(i);
            }
            if (!emptyIds->empty())
                match = *emptyIds->begin();
        }
        if (match && mDeviceList[*match] == device)
            continue;
        if (match)
            removeAt(*match);

        device->AddCryptKeyChangeCallback();
        const size_t position = mDeviceList.size();
        mDeviceList.push_back(device);
        byEncryptedId.emplace(mDeviceList.back()->EncryptedDeviceId(), position);
        if (emptyId && emptyIds)
            emptyIds->insert(position);
        changed = true;
    }

    if (!changed)
        return;
    byEncryptedId.clear();
    std::erase(mDeviceList, nullptr);
    Crypt::RemoveCryptKeyChangeCallbacks(released);
    if (sortFlag)
        Sort();
}

void DeviceList::RemoveDevice(const std::shared_ptr<Device>& device)
{
    if (!device)
        return;
    auto found = std::find(mDeviceList.begin(), mDeviceList.end(), device);
    if (found == mDeviceList.end())
        return;
    device->RemoveCryptKeyChangeCallback();
    mDeviceList.erase(found);
}

void DeviceList::Clear()
{
    std::vector<Crypt::OnCryptKeyChangeCallback> released;
    released.reserve(mDeviceList.size());
    for (const auto& device : mDeviceList)
        if (auto callback = device->TakeCryptKeyChangeCallback())
            released.push_back(*callback);
    Crypt::RemoveCryptKeyChangeCallbacks(released);
    mDeviceList.clear();
}

void DeviceList::Dispose()
{
    Clear();
    if (mAddedFinishedCallbackFlag) {
        Crypt::RemoveCryptKeyChangeFinishedCallback(FinishedCallback(this));
        mAddedFinishedCallbackFlag = false;
    }
}

void DeviceList::OnKeyChangedFinishedCallback()
{
    Save();
}

void DeviceList::Sort()
{
    // Each place number is decrypted once per sort, not once per comparison.
    std::vector<std::pair<std::string, std::shared_ptr<Device>>> keyed;
    keyed.reserve(mDeviceList.size());
    bool allDigits = true;
    for (auto& device : mDeviceList) {
        std::string place = device->PlaceNr();
        allDigits = allDigits && PlaceNrCollator::IsAsciiDigits(place);
        keyed.emplace_back(std::move(place), std::move(device));
    }
    if (!allDigits)
        for (auto& entry : keyed)
            entry.first = PlaceNrCollator::SortKey(entry.first);
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        mDeviceList[i] = std::move(keyed[i].second);
}

std::string DeviceList::ExportToJson(const std::optional<std::vector<std::string>>& deviceIdList) const
{
    ExportedList exported;
    std::unordered_set<std::string_view> wanted;
    if (deviceIdList)
        wanted.insert(deviceIdList->begin(), deviceIdList->end());
    for (const auto& device : mDeviceList) {
        if (deviceIdList && !wanted.contains(device->DeviceId()))
            continue;
        exported.Add(device->Export());
    }
    return exported.ExportToJson();
}

std::unique_ptr<DeviceList> DeviceList::ImportFromJson(std::string_view json)
{
    auto list = ImportUnsorted(json);
    list->Sort();
    return list;
}

std::unique_ptr<DeviceList> DeviceList::ImportUnsorted(std::string_view json)
{
    const ExportedList received = ExportedList::ImportFromJson(json);
    std::vector<std::shared_ptr<Device>> devices;
    devices.reserve(received.GetList().size());
    for (const auto& entry : received.GetList())
        devices.push_back(Device::Import(*entry));
    auto list = std::make_unique<DeviceList>();
    list->Merge(devices, false);
    return list;
}

} // namespace kwo
