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

    std::string DeviceName() const { return DecryptData(mEncryptedDeviceName); }
    std::string PlaceNr() const { return DecryptData(mEncryptedPlaceNr); }
    std::string DeviceId() const { return DecryptData(mEncryptedDeviceId); }
    std::string AesKey() const { return DecryptData(mEncryptedAesKey); }
    void SetDeviceName(std::string_view value) { mEncryptedDeviceName = EncryptData(value); }
    void SetPlaceNr(std::string_view value) { mEncryptedPlaceNr = EncryptData(value); }
    void SetDeviceId(std::string_view value) { mEncryptedDeviceId = EncryptData(value); }
    void SetAesKey(std::string_view value) { mEncryptedAesKey = EncryptData(value); }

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
    const std::string& EncryptedDeviceName() const { return mEncryptedDeviceName; }
    const std::string& EncryptedPlaceNr() const { return mEncryptedPlaceNr; }
    const std::string& EncryptedDeviceId() const { return mEncryptedDeviceId; }
    const std::string& EncryptedAesKey() const { return mEncryptedAesKey; }

    static std::string EncryptData(std::string_view data);
    static std::string DecryptData(std::string_view data);

private:
    std::string mEncryptedDeviceName;
    std::string mEncryptedPlaceNr;
    std::string mEncryptedDeviceId;
    std::string mEncryptedAesKey;
    bool mAddedCryptChangeCallbackFlag = false;
};

} // namespace kwo
