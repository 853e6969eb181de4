#include "transfer/NewDeviceCreator.h"

#include "store/Crypt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kwo {
namespace {

const std::string kKey = "00112233445566778899aabbccddeeff";

// Builds a label from its fields; the caller pads each field to its width.
std::string Label(const std::string& id, const std::string& deviceId, const std::string& name,
    const std::string& place, const std::string& key)
{
    return id + deviceId + name + place + key;
}

TEST(NewDeviceCreatorTest, CutsTheFieldsOfWellFormedLabels)
{
    struct Case {
        const char* what;
        std::string text;
        DeviceLabel expected;
    };
    const Case cases[] = {
        {"plain ASCII label", Label("kwomz7", "A1B2C3D4E5F6", "Automat Halle 3         ", "042", kKey),
            {"A1B2C3D4E5F6", "Automat Halle 3  ", "042", kKey}},
        {"24 non-blank name characters keep the first 17",
            Label("kwomz7", "000000000001", "ABCDEFGHIJKLMNOPQRSTUVWX", "001", kKey),
            {"000000000001", "ABCDEFGHIJKLMNOPQ", "001", kKey}},
        {"name of blanks stays blanks until the device trims it",
            Label("kwomz7", "000000000001", std::string(24, ' '), "001", kKey),
            {"000000000001", std::string(17, ' '), "001", kKey}},
        {"place number padded with blanks is passed on as it stands",
            Label("kwomz7", "000000000001", "Name                    ", "  7", kKey),
            {"000000000001", "Name             ", "  7", kKey}},
        // Umlauts are two UTF-8 bytes but one text unit; a byte-counting cut
        // would shift every later field.
        {"umlauts count as one unit each",
            Label("kwomz7", "ÄÖÜ000000001", "Spielgerät Mühle Süd    ", "äö1", kKey),
            {"ÄÖÜ000000001", "Spielgerät Mühle ", "äö1", kKey}},
        // An emoji is a surrogate pair: two units, as the label writer counts.
        {"characters outside the BMP count as two units",
            Label("kwomz7", "000000000001", "🎰Slot                  ", "001", kKey.substr(0, 30) + "€€"),
            {"000000000001", "🎰Slot           ", "001", kKey.substr(0, 30) + "€€"}},
        // The kept 17 units end inside a surrogate pair: the lone half must
        // not reach the store as invalid UTF-8.
        {"a cut through a surrogate pair leaves a replacement character",
            Label("kwomz7", "000000000001", std::string(16, 'n') + "🎰nnnnnn", "001", kKey),
            {"000000000001", std::string(16, 'n') + "\xEF\xBF\xBD", "001", kKey}},
        {"a key that is not hexadecimal is accepted here",
            Label("kwomz7", "000000000001", std::string(24, 'n'), "001", std::string(32, 'z')),
            {"000000000001", std::string(17, 'n'), "001", std::string(32, 'z')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto label = NewDeviceCreator::Parse(c.text);
        ASSERT_TRUE(label.has_value());
        EXPECT_EQ(label->mDeviceId, c.expected.mDeviceId);
        EXPECT_EQ(label->mDeviceName, c.expected.mDeviceName);
        EXPECT_EQ(label->mPlaceNr, c.expected.mPlaceNr);
        EXPECT_EQ(label->mAesKey, c.expected.mAesKey);
    }
}

TEST(NewDeviceCreatorTest, RefusesTextsThatAreNoLabel)
{
    const std::string valid = Label("kwomz7", "000000000001", std::string(24, 'n'), "001", kKey);
    ASSERT_EQ(valid.size(), 77u);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty text", ""},
        {"identifier only", "kwomz7"},
        {"44 characters", valid.substr(0, 44)},
        {"45 characters: the key is missing", valid.substr(0, 45)},
        {"76 characters", valid.substr(0, 76)},
        {"78 characters", valid + "0"},
        {"identifier in upper case", "KWOMZ7" + valid.substr(6)},
        {"different identifier", "kwomz8" + valid.substr(6)},
        {"identifier with a blank before it", " " + valid.substr(0, 76)},
        {"77 bytes but fewer text units",
            Label("kwomz7", "00000000000ä", std::string(24, 'n'), "001", kKey.substr(1))},
        {"a key of 32 bytes but 16 text units",
            Label("kwomz7", "000000000001", std::string(24, 'n'), "001", "ääääääääääääääää")},
        {"a key of 33 units", valid + "\xF0\x9F\x8E\xB0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(NewDeviceCreator::Parse(c.text).has_value());
    }
}

// Scanned text is outside input: malformed UTF-8 or embedded NULs must give
// a clear answer, never a crash or a read past the end.
TEST(NewDeviceCreatorTest, MalformedBytesNeverCrash)
{
    std::string withNul = Label("kwomz7", "000000000001", std::string(24, 'n'), "001", kKey);
    withNul[20] = '\0';
    const auto nulLabel = NewDeviceCreator::Parse(withNul);
    ASSERT_TRUE(nulLabel.has_value());
    EXPECT_EQ(nulLabel->mDeviceName.size(), 17u);
    EXPECT_EQ(nulLabel->mDeviceName[2], '\0');

    // A stray continuation byte reads as one replacement character, so the
    // label keeps its length and the name shows the damage instead of
    // carrying invalid UTF-8 into the store.
    std::string badByte = Label("kwomz7", "000000000001", std::string(24, 'n'), "001", kKey);
    badByte[18] = '\x80';
    const auto badLabel = NewDeviceCreator::Parse(badByte);
    ASSERT_TRUE(badLabel.has_value());
    EXPECT_EQ(badLabel->mDeviceName, "\xEF\xBF\xBD" + std::string(16, 'n'));

    const std::string garbage = "kwomz7\xFF\xFE\xC3\x28\xE2\x82\xF0\x9F\x92";
    EXPECT_FALSE(NewDeviceCreator::Parse(garbage).has_value());
}

} // namespace
} // namespace kwo

namespace kwo {
namespace {

// The device made from a label: padding blanks fall away in the setters and
// the values are readable under the master cipher they were encrypted with.
class NewDeviceCreatorDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SecretBytes key(32);
        for (size_t i = 0; i < key.size(); ++i) {
            key.data()[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(key))));
    }
    void TearDown() override { Crypt::Dispose(); }
};

TEST_F(NewDeviceCreatorDeviceTest, MakesATrimmedEncryptedDevice)
{
    struct Case {
        const char* what;
        std::string text;
        const char* name;
        const char* placeNr;
    };
    const Case cases[] = {
        {"name and place number padded with blanks",
            Label("kwomz7", "A1B2C3D4E5F6", "  Automat Halle 3       ", " 42", kKey), "Automat Halle 3",
            "42"},
        {"a name of 24 blanks becomes empty",
            Label("kwomz7", "A1B2C3D4E5F6", std::string(24, ' '), "  7", kKey), "", "7"},
        {"blanks after the 17th unit never reach the name",
            Label("kwomz7", "A1B2C3D4E5F6", "ABCDEFGHIJKLMNOP QRSTUVW", "100", kKey), "ABCDEFGHIJKLMNOP",
            "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto device = NewDeviceCreator::Create(c.text);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->DeviceName(), c.name);
        EXPECT_EQ(device->PlaceNr(), c.placeNr);
        EXPECT_EQ(device->DeviceId(), "A1B2C3D4E5F6");
        EXPECT_EQ(device->AesKey(), kKey);
        EXPECT_EQ(device->EncryptedAesKey().find(kKey), std::string::npos);
        EXPECT_FALSE(device->AddedCryptChangeCallbackFlag());
        EXPECT_EQ(device->GetCode().size(), 4u);
    }
    EXPECT_EQ(NewDeviceCreator::Create("kwomz7"), nullptr);
    EXPECT_EQ(NewDeviceCreator::Create(Label("KWOMZ7", "A1B2C3D4E5F6", std::string(24, ' '), "  7", kKey)),
        nullptr);
}

} // namespace
} // namespace kwo
