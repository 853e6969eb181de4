// One gaming machine: name, place number, device id and its AES key.
//
// All four fields are held encrypted with the master cipher, in memory and
// on disk; every read decrypts and every write trims white space and
// encrypts. Each field is the encrypted form of mcCheckString followed by
// the value, so a field that is empty, damaged or written under another key
// reads as "". Reads return plain strings because the screens show them;
// without a master cipher every read gives "" and every write stores "".
// A device re-encrypts itself on a master-key change while it belongs to a
// list (its key-change callback is registered). Main thread only.
#pragma once

#include "platform/data/JsonSerializer.h"
#include "store/AesManager.h"
#include "store/Crypt.h"
#include "store/ExportedData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kwo {

class Device : public platform::ISerializable {
public:
    using ExportedData = kwo::ExportedData;

    // The marker in front of every value before encryption. It is part of
    // the stored format: changing it makes every stored field read as "".
    // Seven printable ASCII characters, chosen to be unlikely at the start
    // of a field written by anything else.
    static constexpr std::string_view mcCheckString = "KwO#d7:";
    static_assert(mcCheckString.size() == 7);

    Device() = default;
    Device(std::string_view deviceName, std::string_view placeNr, std::string_view deviceId,
        std::string_view key);
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void Fields(platform::JsonFields& f) override;

    std::string DeviceName() const { return DecryptData(FieldText(kName)); }
    std::string PlaceNr() const { return DecryptData(FieldText(kPlaceNr)); }
    std::string DeviceId() const { return DecryptData(FieldText(kDeviceId)); }
    std::string AesKey() const { return DecryptData(FieldText(kAesKey)); }
    void SetDeviceName(std::string_view value) { SetField(kName, value); }
    void SetPlaceNr(std::string_view value) { SetField(kPlaceNr, value); }
    void SetDeviceId(std::string_view value) { SetField(kDeviceId, value); }
    void SetAesKey(std::string_view value) { SetField(kAesKey, value); }

    std::shared_ptr<ExportedData> Export() const;
    static std::shared_ptr<Device> Import(const ExportedData& data);

    // The four-digit access code of the current UTC minute; "" when the key
    // text is missing, too short, of odd length or not hexadecimal.
    std::string GetCode() const;

    void AddCryptKeyChangeCallback();
    void RemoveCryptKeyChangeCallback();
    bool AddedCryptChangeCallbackFlag() const { return mAddedCryptChangeCallbackFlag; }
    // For a list that unregisters many records at once: clears the flag and
    // returns the entry to take out of Crypt's list (none if not registered).
    std::optional<Crypt::OnCryptKeyChangeCallback> TakeCryptKeyChangeCallback();
    void OnCryptKeyChangeCallback(AesManager& oldAesManager, AesManager& newAesManager);

    // The stored (encrypted) forms. Equal plain values give equal texts
    // under one master cipher, which the list uses to find ids quickly.
    std::string_view EncryptedDeviceName() const { return FieldText(kName); }
    std::string_view EncryptedPlaceNr() const { return FieldText(kPlaceNr); }
    std::string_view EncryptedDeviceId() const { return FieldText(kDeviceId); }
    std::string_view EncryptedAesKey() const { return FieldText(kAesKey); }

    static std::string EncryptData(std::string_view data);
    static std::string DecryptData(std::string_view data);
    // EncryptData's text appended to `out`.
    static void AppendEncrypted(std::string_view data, std::string& out);

private:
    enum Field : size_t { kName, kPlaceNr, kDeviceId, kAesKey, kFieldCount };
    using FieldTexts = std::array<std::string_view, kFieldCount>;

    std::string_view FieldText(size_t field) const
    {
        const size_t start = field == 0 ? 0 : mFieldEnds[field - 1];
        const char* data = mLongFields ? mLongFields.get() : mInlineFields.data();
        return std::string_view(data + start, mFieldEnds[field] - start);
    }
    void SetField(size_t field, std::string_view value);
    // Replaces all four encrypted texts (they may point into this record).
    void Pack(const FieldTexts& texts);

    // The four encrypted texts back to back (name, place number, id, key),
    // each ending at its mFieldEnds entry, inside the record itself when
    // they fit (the usual fields take about 180 bytes), else in a block of
    // their own. Saves, merges and sorts walk every record of lists of
    // thousands in an order unrelated to where the records lie; one block
    // per record instead of five keeps each step to one fetch from memory.
    static constexpr size_t mcInlineFieldBytes = 200;
    std::unique_ptr<char[]> mLongFields;
    std::array<uint32_t, kFieldCount> mFieldEnds{};
    std::array<char, mcInlineFieldBytes> mInlineFields;
    bool mAddedCryptChangeCallbackFlag = false;
};

} // namespace kwo
