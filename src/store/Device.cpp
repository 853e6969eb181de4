#include "store/Device.h"

#include "platform/base/Secret.h"
#include "store/Crypt.h"
#include "store/TextRules.h"
#include "util/Hex.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kwo {

namespace {

// Builds the callback anew for adding and for removing. That works because callbacks compare by
// object and member function, so the two are equal.
Crypt::OnCryptKeyChangeCallback KeyChangeCallback(Device* device)
{
    return Crypt::OnCryptKeyChangeCallback::Bind<&Device::OnCryptKeyChangeCallback>(device);
}

// Uses Crypt directly rather than DecryptData, so the marker stays in the plain text and is
// carried over to the new cipher. A field the old cipher cannot decrypt becomes "".
std::string Reencrypt(std::string_view field, AesManager& oldAesManager, AesManager& newAesManager)
{
    std::string plain = Crypt::AesDecrypt(field, &oldAesManager);
    std::string result = Crypt::AesEncrypt(plain, &newAesManager);
    platform::Wipe(plain);
    return result;
}

} // namespace

Device::Device(
    std::string_view deviceName, std::string_view placeNr, std::string_view deviceId, std::string_view key)
{
    // Same order as the Field enum, since the index is used as the field number.
    const std::array<std::string_view, kFieldCount> values{deviceName, placeNr, deviceId, key};
    size_t bound = 0;
    // An upper bound, so the appends below need no reallocation. A 5-byte value makes 12 bytes
    // with the marker and takes one 16-byte block; a 9-byte value makes 16 and takes two, as
    // padding is always added.
    for (std::string_view value : values)
        bound += Crypt::AesEncryptedSize(mcCheckString.size() + TrimmedView(value).size());
    std::string encrypted;
    encrypted.reserve(bound);
    std::array<size_t, kFieldCount> ends{};
    for (size_t field = 0; field < kFieldCount; ++field) {
        AppendEncrypted(values[field], encrypted);
        ends[field] = encrypted.size();
    }
    const std::string_view all(encrypted);
    Pack({all.substr(0, ends[0]), all.substr(ends[0], ends[1] - ends[0]),
        all.substr(ends[1], ends[2] - ends[1]), all.substr(ends[2], ends[3] - ends[2])});
}

Device::~Device()
{
    RemoveCryptKeyChangeCallback();
}

void Device::Fields(platform::JsonFields& f)
{
    // Names in the order of the Field enum. The encrypted texts are written and read as they are,
    // so neither direction needs the master cipher.
    static constexpr std::array<std::string_view, kFieldCount> names{
        "mEncryptedDeviceName", "mEncryptedPlaceNr", "mEncryptedDeviceId", "mEncryptedAesKey"};
    if (f.Writing()) {
        for (size_t field = 0; field < kFieldCount; ++field)
            f.WriteView(names[field], FieldText(field));
        return;
    }
    // A member that is missing keeps its current text.
    std::array<std::string, kFieldCount> texts;
    for (size_t field = 0; field < kFieldCount; ++field) {
        texts[field] = FieldText(field);
        f(names[field], texts[field]);
    }
    // Only a reading pass replaces the fields; for any other the record stays untouched.
    if (f.Reading())
        Pack({texts[0], texts[1], texts[2], texts[3]});
}

// The three other texts are views into this record's own buffer, which Pack allows. The new text
// must live until Pack has copied it.
void Device::SetField(size_t field, std::string_view value)
{
    const std::string encrypted = EncryptData(value);
    FieldTexts texts;
    for (size_t i = 0; i < kFieldCount; ++i)
        texts[i] = i == field ? std::string_view(encrypted) : FieldText(i);
    Pack(texts);
}

void Device::Pack(const FieldTexts& texts)
{
    size_t size = 0;
    for (std::string_view text : texts)
        size += text.size();
    // Written to fresh room first: the texts may lie in the room replaced.
    std::array<char, mcInlineFieldBytes> inlineCopy;
    std::unique_ptr<char[]> longCopy;
    char* out = inlineCopy.data();
    // Exactly 200 bytes still fit inside the record.
    if (size > mcInlineFieldBytes) {
        longCopy = std::make_unique_for_overwrite<char[]>(size);
        out = longCopy.get();
    }
    size_t end = 0;
    for (size_t field = 0; field < kFieldCount; ++field) {
        std::copy(texts[field].begin(), texts[field].end(), out + end);
        end += texts[field].size();
        // Ends are running totals: lengths 44, 24, 44 and 64 give 44, 68, 112 and 176. An empty
        // text repeats the end before it.
        mFieldEnds[field] = static_cast<uint32_t>(end);
    }
    if (longCopy)
        mLongFields = std::move(longCopy);
    else {
        // Copies only the used part, because the rest of inlineCopy was never set.
        std::copy(inlineCopy.begin(), inlineCopy.begin() + static_cast<std::ptrdiff_t>(size),
            mInlineFields.begin());
        // FieldText takes the long block whenever there is one, so it must go when the texts are
        // inline.
        mLongFields.reset();
    }
}

std::string Device::EncryptData(std::string_view data)
{
    std::string encrypted;
    AppendEncrypted(data, encrypted);
    return encrypted;
}

void Device::AppendEncrypted(std::string_view data, std::string& out)
{
    const std::string_view value = TrimmedView(data);
    // Marker and value side by side on the stack for the usual short field
    // (wiped after), in one allocation for a long one, so no copy of the
    // value is left behind by a reallocation.
    std::array<char, 256> small;
    std::string large;
    std::string_view text;
    // With the 7-byte marker, values of up to 249 bytes use the stack buffer.
    if (mcCheckString.size() + value.size() <= small.size()) {
        std::copy(mcCheckString.begin(), mcCheckString.end(), small.begin());
        std::copy(value.begin(), value.end(), small.begin() + mcCheckString.size());
        text = std::string_view(small.data(), mcCheckString.size() + value.size());
    } else {
        large.reserve(mcCheckString.size() + value.size());
        large.append(mcCheckString).append(value);
        text = large;
    }
    Crypt::AesEncryptAppend(text, out);
    platform::SecureWipe(small.data(), small.size());
    platform::Wipe(large);
}

std::string Device::DecryptData(std::string_view data)
{
    std::string d = Crypt::AesDecrypt(data);
    // A wrong key or damaged data can still decrypt to some bytes; the marker tells those from a
    // real value. An empty value is stored as the marker alone and passes.
    if (d.size() < mcCheckString.size()
        || std::string_view(d).substr(0, mcCheckString.size()) != mcCheckString) {
        platform::Wipe(d);
        return "";
    }
    // In place: a second string would leave one more copy in freed memory.
    const size_t size = d.size();
    d.erase(0, mcCheckString.size());
    // Erasing the marker moves the value to the front: 12 bytes become 5, and the 7 bytes behind
    // them still hold old text.
    platform::SecureWipe(d.data() + d.size(), size - d.size());
    return d;
}

std::shared_ptr<ExportedData> Device::Export() const
{
    return std::make_shared<ExportedData>(DeviceName(), PlaceNr(), DeviceId(), AesKey());
}

// Encrypts the plain values with the current master cipher. The new device is not registered for
// key changes; its owner must call AddCryptKeyChangeCallback.
std::shared_ptr<Device> Device::Import(const ExportedData& data)
{
    return std::make_shared<Device>(data.DeviceName(), data.PlaceNr(), data.DeviceId(), data.AesKey());
}

std::string Device::GetCode() const
{
    std::string keyText = AesKey();
    if (keyText.size() < 3) {
        platform::Wipe(keyText);
        return "";
    }
    auto key = hex::ToBytes(keyText);
    platform::Wipe(keyText);
    if (!key)
        return "";
    std::string code = Crypt::GetCode(DeviceId(), *key);
    platform::SecureWipe(key->data(), key->size());
    return code;
}

void Device::AddCryptKeyChangeCallback()
{
    // One entry per device: with two, the second run would try to decrypt already converted texts
    // with the old cipher.
    if (mAddedCryptChangeCallbackFlag)
        return;
    Crypt::AddCryptKeyChangeCallback(KeyChangeCallback(this));
    mAddedCryptChangeCallbackFlag = true;
}

void Device::RemoveCryptKeyChangeCallback()
{
    if (!mAddedCryptChangeCallbackFlag)
        return;
    Crypt::RemoveCryptKeyChangeCallback(KeyChangeCallback(this));
    mAddedCryptChangeCallbackFlag = false;
}

// Once the flag is cleared the destructor no longer unregisters, so the caller must take the
// returned entry out of Crypt's list before the device dies.
std::optional<Crypt::OnCryptKeyChangeCallback> Device::TakeCryptKeyChangeCallback()
{
    if (!mAddedCryptChangeCallbackFlag)
        return std::nullopt;
    mAddedCryptChangeCallbackFlag = false;
    return KeyChangeCallback(this);
}

// Converts all four fields before Pack replaces any of them, since FieldText reads from the buffer
// Pack overwrites.
void Device::OnCryptKeyChangeCallback(AesManager& oldAesManager, AesManager& newAesManager)
{
    std::array<std::string, kFieldCount> texts;
    for (size_t field = 0; field < kFieldCount; ++field)
        texts[field] = Reencrypt(FieldText(field), oldAesManager, newAesManager);
    Pack({texts[0], texts[1], texts[2], texts[3]});
}

} // namespace kwo
