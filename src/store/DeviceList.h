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
// A single record is inserted at its sorted place (a binary search that
// decrypts a few place numbers); a batch decrypts each present place number
// once and merges. An import brings the plain values it encrypted, so its
// own records need no decryption at all.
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
    // A record of this list whose fields were changed in place (a new place
    // number) moves to where its place number sorts; AddDevice leaves the
    // very same object where it is. A record not in the list is added.
    void UpdateDevice(const std::shared_ptr<Device>& device);
    const std::vector<std::shared_ptr<Device>>& GetDeviceList() const { return mDeviceList; }
    void Clear();
    void Dispose();
    void OnKeyChangedFinishedCallback();

    // Ids compare as exact texts; none exports every record.
    std::string ExportToJson(
        const std::optional<std::vector<std::string>>& deviceIdList = std::nullopt) const;
    static std::unique_ptr<DeviceList> ImportFromJson(std::string_view json);

protected:
    size_t RecordCount() const override { return mDeviceList.size(); }

private:
    friend class DeviceListManager;

    // What an import knows in plain text about a record it has just made:
    // whether its id reads as "" and its place number. Wiped when dropped.
    struct PlainHint {
        bool mEmptyIdFlag = false;
        std::string mPlaceNr;
        PlainHint() = default;
        PlainHint(PlainHint&&) noexcept = default;
        PlainHint& operator=(PlainHint&&) noexcept = default;
        ~PlainHint();
    };
    // The records of an exported JSON with later duplicates (by id) in
    // place of earlier ones, as adding them one by one to an empty list
    // leaves them, in no particular order and not yet registered.
    struct ImportBatch {
        std::vector<std::shared_ptr<Device>> mDevices;
        std::vector<PlainHint> mHints;
    };
    static ImportBatch ImportBatchFromJson(std::string_view json);

    // Adds the records in order, a record replacing the one with its id;
    // hints, when given, hold one entry per record.
    void Merge(std::span<const std::shared_ptr<Device>> devices, std::span<PlainHint> hints, bool sortFlag);
    // A place number (or its sort key) beside its record; wiped when dropped.
    struct Keyed {
        std::string mKey;
        std::shared_ptr<Device> mDevice;
        ~Keyed();
        Keyed(std::string key, std::shared_ptr<Device> device)
            : mKey(std::move(key))
            , mDevice(std::move(device))
        {
        }
        Keyed(Keyed&&) noexcept = default;
        Keyed& operator=(Keyed&&) noexcept = default;
    };
    // Fills mDeviceList with both groups in place-number order; present is
    // expected sorted already (it is sorted here if it is not).
    void MergeSorted(std::vector<Keyed>& present, std::vector<Keyed>& added);
    void Sort();
    void InsertSorted(const std::shared_ptr<Device>& device);
    // Sorts the present records once if their order is not known yet (a
    // list just loaded); true when the list is known to be sorted now.
    bool EnsureSorted();

    std::vector<std::shared_ptr<Device>> mDeviceList;
    bool mAddedFinishedCallbackFlag = false;
    // Whether mDeviceList is known to be in place-number order. A loaded
    // list is checked once, on the first change made with a cipher up
    // (before that every place number reads "").
    bool mSortedFlag = true;
};

} // namespace kwo
