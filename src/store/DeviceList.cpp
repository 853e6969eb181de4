#include "store/DeviceList.h"

#include "platform/base/Prefetch.h"
#include "platform/base/Secret.h"
#include "store/Crypt.h"
#include "store/PlaceNrCollator.h"
#include "store/TextRules.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace kwo {

namespace {

Crypt::OnCryptKeyChangeFinishedCallback FinishedCallback(DeviceList* list)
{
    return Crypt::OnCryptKeyChangeFinishedCallback::Bind<&DeviceList::OnKeyChangedFinishedCallback>(list);
}

// The collator's order of two place numbers; texts of digits only collate
// in byte order, which spares the collator for the usual ones.
bool PlaceNrLess(std::string_view a, std::string_view b)
{
    if (PlaceNrCollator::IsAsciiDigits(a) && PlaceNrCollator::IsAsciiDigits(b))
        return a < b;
    return PlaceNrCollator::Compare(a, b) < 0;
}

// Positions of records by encrypted id in one flat table, each id's hash
// kept beside its position: a lookup reads a record's id only where the
// hashes agree. A node-based map fetches a node and then the record's id
// from memory at every step, and in a list of thousands both are long out
// of the cache. Keys are unique, as in a map: Emplace keeps an entry that
// is there.
template <class IdAt> class IdIndex {
public:
    IdIndex(size_t count, IdAt idAt)
        : mIdAt(std::move(idAt))
    {
        size_t size = 16;
        while (size < count + count / 2)
            size *= 2;
        mSlots.resize(size);
        mMask = size - 1;
    }

    std::optional<size_t> Find(std::string_view id) const
    {
        const size_t hash = std::hash<std::string_view>{}(id);
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            const Slot& slot = mSlots[i];
            if (slot.mState == State::Empty)
                return std::nullopt;
            if (slot.mState == State::Used && slot.mHash == hash && mIdAt(slot.mPosition) == id)
                return slot.mPosition;
        }
    }

    void Emplace(std::string_view id, size_t position)
    {
        if (4 * (mFilled + 1) > 3 * mSlots.size())
            Grow();
        const size_t hash = std::hash<std::string_view>{}(id);
        Slot* free = nullptr;
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            Slot& slot = mSlots[i];
            if (slot.mState == State::Used) {
                if (slot.mHash == hash && mIdAt(slot.mPosition) == id)
                    return;
                continue;
            }
            if (!free)
                free = &slot;
            if (slot.mState == State::Empty)
                break;
        }
        if (free->mState == State::Empty)
            ++mFilled;
        *free = {hash, static_cast<uint32_t>(position), State::Used};
    }

    // Takes out the entry of `id` if it names `position`.
    void Erase(std::string_view id, size_t position)
    {
        const size_t hash = std::hash<std::string_view>{}(id);
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            Slot& slot = mSlots[i];
            if (slot.mState == State::Empty)
                return;
            if (slot.mState == State::Used && slot.mHash == hash && mIdAt(slot.mPosition) == id) {
                if (slot.mPosition == position)
                    slot.mState = State::Erased;
                return;
            }
        }
    }

private:
    enum class State : uint8_t { Empty, Used, Erased };
    // Sixteen bytes: the table of a list of thousands stays small enough
    // for the cache. Positions fit in 32 bits (a list is far shorter).
    struct Slot {
        size_t mHash = 0;
        uint32_t mPosition = 0;
        State mState = State::Empty;
    };

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        mMask = mSlots.size() - 1;
        mFilled = 0;
        for (const Slot& slot : old)
            if (slot.mState == State::Used) {
                size_t i = slot.mHash & mMask;
                while (mSlots[i].mState != State::Empty)
                    i = (i + 1) & mMask;
                mSlots[i] = slot;
                ++mFilled;
            }
    }

    IdAt mIdAt;
    std::vector<Slot> mSlots;
    size_t mMask = 0;
    // Slots ever used (erased ones still end probes).
    size_t mFilled = 0;
};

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
    mSortedFlag = mDeviceList.size() < 2;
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
        const std::string_view encrypted = device->EncryptedDeviceId();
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
    // Without a cipher every place number reads "": any place is sorted.
    if (EnsureSorted())
        InsertSorted(device);
    else
        mDeviceList.push_back(device);
}

void DeviceList::AddDevices(std::span<const std::shared_ptr<Device>> devices)
{
    Merge(devices, {}, true);
}

void DeviceList::Merge(
    std::span<const std::shared_ptr<Device>> devices, std::span<PlainHint> hints, bool sortFlag)
{
    const bool hinted = !hints.empty() && hints.size() == devices.size();
    const size_t presentCount = mDeviceList.size();
    // Positions into mDeviceList; removed records leave a null slot until
    // the end, so positions stay valid through the batch.
    IdIndex byEncryptedId(mDeviceList.size() + devices.size(), [this](size_t position) {
        const auto& record = mDeviceList[position];
        return record ? record->EncryptedDeviceId() : std::string_view();
    });
    for (size_t i = 0; i < mDeviceList.size(); ++i) {
        platform::PrefetchPointee(mDeviceList, i + platform::kPrefetchDistance);
        byEncryptedId.Emplace(mDeviceList[i]->EncryptedDeviceId(), i);
    }
    // Records whose id reads as "", found only if the batch has such an id.
    std::optional<std::set<size_t>> emptyIds;
    // The plain place numbers of the added records, by position - presentCount.
    std::vector<std::string> addedPlaces;

    std::vector<Crypt::OnCryptKeyChangeCallback> released;
    bool changed = false;

    auto removeAt = [&](size_t position) {
        auto& record = mDeviceList[position];
        byEncryptedId.Erase(record->EncryptedDeviceId(), position);
        if (emptyIds)
            emptyIds->erase(position);
        if (auto callback = record->TakeCryptKeyChangeCallback())
            released.push_back(*callback);
        record.reset();
    };

    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& device = devices[i];
        if (!device)
            continue;
        const bool emptyId = hinted ? hints[i].mEmptyIdFlag : device->DeviceId().empty();
        std::optional<size_t> match;
        if (!emptyId) {
            match = byEncryptedId.Find(device->EncryptedDeviceId());
        } else {
            if (!emptyIds) {
                emptyIds.emplace();
                for (size_t p = 0; p < mDeviceList.size(); ++p)
                    if (mDeviceList[p] && mDeviceList[p]->DeviceId().empty())
                        emptyIds->insert(p);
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
        addedPlaces.push_back(hinted ? std::move(hints[i].mPlaceNr) : std::string());
        byEncryptedId.Emplace(mDeviceList.back()->EncryptedDeviceId(), position);
        if (emptyId && emptyIds)
            emptyIds->insert(position);
        changed = true;
    }

    if (!changed)
        return;
    Crypt::RemoveCryptKeyChangeCallbacks(released);

    if (!sortFlag || !Crypt::IsInitialized()) {
        std::erase(mDeviceList, nullptr);
        for (auto& place : addedPlaces)
            platform::Wipe(place);
        return;
    }

    // The records that stay, each keyed by its place number: the present
    // ones decrypted once each, the added ones from the hints.
    std::vector<Keyed> present;
    std::vector<Keyed> added;
    present.reserve(presentCount);
    added.reserve(mDeviceList.size() - presentCount);
    for (size_t p = 0; p < mDeviceList.size(); ++p) {
        platform::PrefetchPointee(mDeviceList, p + platform::kPrefetchDistance);
        auto& record = mDeviceList[p];
        if (!record)
            continue;
        if (p < presentCount) {
            present.push_back({record->PlaceNr(), std::move(record)});
        } else {
            std::string& place = addedPlaces[p - presentCount];
            added.push_back({hinted ? std::move(place) : record->PlaceNr(), std::move(record)});
        }
    }
    for (auto& place : addedPlaces)
        platform::Wipe(place);
    MergeSorted(present, added);
}

void DeviceList::MergeSorted(std::vector<Keyed>& present, std::vector<Keyed>& added)
{
    bool allDigits = true;
    for (const auto* group : {&present, &added})
        for (const auto& entry : *group)
            allDigits = allDigits && PlaceNrCollator::IsAsciiDigits(entry.mKey);
    if (!allDigits)
        for (auto* group : {&present, &added})
            for (auto& entry : *group) {
                std::string key = PlaceNrCollator::SortKey(entry.mKey);
                platform::Wipe(entry.mKey);
                entry.mKey = std::move(key);
            }

    const auto byKey = [](const Keyed& a, const Keyed& b) { return a.mKey < b.mKey; };

    // A list that was sorted stays sorted without the records added; only a
    // loaded list of unknown order needs sorting here.
    if (!std::is_sorted(present.begin(), present.end(), byKey))
        std::stable_sort(present.begin(), present.end(), byKey);
    std::stable_sort(added.begin(), added.end(), byKey);

    mDeviceList.clear();
    mDeviceList.reserve(present.size() + added.size());
    size_t i = 0;
    size_t j = 0;
    while (i < present.size() || j < added.size()) {
        const bool takeAdded = i == present.size() || (j < added.size() && byKey(added[j], present[i]));
        mDeviceList.push_back(std::move(takeAdded ? added[j++].mDevice : present[i++].mDevice));
    }
    // Without a cipher every place number read "", which says nothing.
    mSortedFlag = Crypt::IsInitialized();
}

DeviceList::Keyed::~Keyed()
{
    platform::Wipe(mKey);
}

DeviceList::PlainHint::~PlainHint()
{
    platform::Wipe(mPlaceNr);
}

bool DeviceList::EnsureSorted()
{
    if (mSortedFlag)
        return true;
    if (!Crypt::IsInitialized())
        return false;
    Sort();
    return true;
}

void DeviceList::InsertSorted(const std::shared_ptr<Device>& device)
{
    std::string place = device->PlaceNr();
    // After the records with an equal place number, as an append and a
    // stable sort would put it.
    auto at = std::upper_bound(mDeviceList.begin(), mDeviceList.end(), place,
        [](const std::string& value, const std::shared_ptr<Device>& record) {
            std::string other = record->PlaceNr();
            const bool less = PlaceNrLess(value, other);
            platform::Wipe(other);
            return less;
        });
    mDeviceList.insert(at, device);
    platform::Wipe(place);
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

void DeviceList::UpdateDevice(const std::shared_ptr<Device>& device)
{
    if (!device)
        return;
    auto found = std::find(mDeviceList.begin(), mDeviceList.end(), device);
    if (found == mDeviceList.end()) {
        AddDevice(device);
        return;
    }
    if (!EnsureSorted())
        return;
    mDeviceList.erase(found);
    InsertSorted(device);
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
    mSortedFlag = true;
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
    std::vector<Keyed> present;
    std::vector<Keyed> none;
    present.reserve(mDeviceList.size());
    for (auto& device : mDeviceList)
        present.push_back({device->PlaceNr(), std::move(device)});
    MergeSorted(present, none);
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
    auto batch = ImportBatchFromJson(json);
    auto list = std::make_unique<DeviceList>();
    list->Merge(batch.mDevices, batch.mHints, true);
    return list;
}

DeviceList::ImportBatch DeviceList::ImportBatchFromJson(std::string_view json)
{
    // Each received entry is freed once its record is made, so the records
    // reuse its memory instead of the batch holding both forms to the end.
    auto received = ExportedList::ImportFromJson(json).TakeList();
    ImportBatch batch;
    batch.mDevices.reserve(received.size());
    batch.mHints.reserve(received.size());
    // Later records replace earlier ones with the same id; all records whose
    // id reads as "" count as one id.
    IdIndex byEncryptedId(received.size(), [&batch](size_t position) {
        const auto& device = batch.mDevices[position];
        return device ? device->EncryptedDeviceId() : std::string_view();
    });
    std::optional<size_t> emptyIdAt;
    for (auto& entry : received) {
        auto device = Device::Import(*entry);
        // What the record reads back as: the trimmed value, or "" where
        // nothing could be encrypted (no cipher).
        PlainHint hint;
        hint.mEmptyIdFlag = device->EncryptedDeviceId().empty() || TrimmedView(entry->DeviceId()).empty();
        if (!device->EncryptedPlaceNr().empty())
            hint.mPlaceNr = std::string(TrimmedView(entry->PlaceNr()));

        std::optional<size_t> match;
        if (hint.mEmptyIdFlag) {
            match = emptyIdAt;
        } else if ((match = byEncryptedId.Find(device->EncryptedDeviceId()))) {
            byEncryptedId.Erase(device->EncryptedDeviceId(), *match);
        }
        if (match)
            batch.mDevices[*match].reset();

        const size_t position = batch.mDevices.size();
        if (hint.mEmptyIdFlag)
            emptyIdAt = position;
        else
            byEncryptedId.Emplace(device->EncryptedDeviceId(), position);
        batch.mDevices.push_back(std::move(device));
        batch.mHints.push_back(std::move(hint));
        entry.reset();
    }

    size_t out = 0;
    for (size_t i = 0; i < batch.mDevices.size(); ++i) {
        if (!batch.mDevices[i])
            continue;
        if (out != i) {
            batch.mDevices[out] = std::move(batch.mDevices[i]);
            batch.mHints[out] = std::move(batch.mHints[i]);
        }
        ++out;
    }
    batch.mDevices.resize(out);
    batch.mHints.resize(out);
    return batch;
}

} // namespace kwo
