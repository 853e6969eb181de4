// The sender's pictures read back by our reader and by zbar, the
// receiver's progress and restarts, and exported device lists carried
// through chunk texts.
#include "transfer/QRCodeDataReveiver.h"
#include "transfer/QRCodeDataSender.h"
#include "transfer/QRCodeDataTransfer.h"

#include "platform/base/Secret.h"
#include "platform/qr/QrReader.h"
#include "platform/qr/QrWriter.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"
#include "support/ZbarReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwo {
namespace {

// Seeding the Mersenne twister with a constant gives the same text on each run and platform,
// because the standard fixes its output. Two calls with one seed also share a beginning: the
// longer text is the shorter one with more letters behind it.
std::string Letters(size_t length, unsigned seed)
{
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// Random letters that make exactly `pieces` pieces.
std::string LettersOfPieces(size_t pieces, unsigned seed)
{
    // Each try extends the previous text by 20 letters. At about six bits a letter that is some 15
    // bytes of gzip or 20 characters of Base64, far less than the 200 of a piece, so the count
    // climbs by single pieces and should not jump over the wanted one.
    for (size_t length = 100;; length += 20) {
        std::string text = Letters(length, seed);
        const size_t made = QRCodeDataTransfer::GetPreparedSendData(text).size();
        if (made == pieces) {
            return text;
        }
        // Past the wanted count the search could run forever, so it gives up with an empty text. A
        // caller then fails on its own piece count or on the sender refusing an empty text.
        if (made > pieces) {
            return {};
        }
    }
}

// The generator comes in by reference, so successive calls continue one sequence and the ids and
// keys within a list differ. The modulo of 16 leaves out the terminating zero that is the 17th
// element of digits.
std::string Hex(std::mt19937& random, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(length, '0');
    for (char& c : text) {
        c = digits[random() % 16];
    }
    return text;
}

class TransferFixture : public ::testing::Test {
protected:
    // The key is in place before a test body builds its devices and goes again in TearDown, so no
    // test inherits it from another. An ASSERT that fails in SetUp makes gtest skip the body.
    void SetUp() override
    {
        platform::SecretBytes key(32);
        for (size_t i = 0; i < key.size(); ++i) {
            key.data()[i] = static_cast<uint8_t>(0x40 + i);
        }
        ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(key))));
    }
    void TearDown() override { Crypt::Dispose(); }

    // A list as a technician builds it: umlauts in names, place numbers of
    // three digits, random ids and keys.
    static std::unique_ptr<DeviceList> Devices(size_t count)
    {
        // The count is the seed, so a list of a given size has the same ids and keys on each run.
        std::mt19937 random(static_cast<unsigned>(count));
        std::vector<std::shared_ptr<Device>> devices;
        for (size_t i = 0; i < count; ++i) {
            char place[4];
            // The modulo keeps the number to three digits, which fill the four bytes together with
            // the terminator. In a list of 2000, device 1000 is "000" again, so place numbers
            // repeat and cannot identify a device.
            std::snprintf(place, sizeof place, "%03zu", i % 1000);
            devices.push_back(std::make_shared<Device>(
                "Gerät Süd " + std::to_string(i), place, "D" + Hex(random, 11), Hex(random, 32)));
        }
        auto list = std::make_unique<DeviceList>();
        list->AddDevices(devices);
        return list;
    }

    // Equality compares the four fields, while the ordering looks at the id alone. That is enough
    // to line up two copies of a list, since the random ids tell its devices apart.
    struct Plain {
        std::string mName, mPlace, mId, mKey;
        bool operator==(const Plain&) const = default;
        bool operator<(const Plain& other) const { return mId < other.mId; }
    };
    static std::vector<Plain> PlainFields(const DeviceList& list)
    {
        std::vector<Plain> fields;
        for (const auto& device : list.GetDeviceList()) {
            fields.push_back({device->DeviceName(), device->PlaceNr(), device->DeviceId(), device->AesKey()});
        }
        // Sorting takes the order of the list out of the comparison: two lists are equal when they
        // hold the same devices in whatever sequence.
        std::sort(fields.begin(), fields.end());
        return fields;
    }
};

TEST(QRCodeDataSenderTest, RefusesWhatCannotBeSent)
{
    // A try block instead of EXPECT_THROW, because the message is checked along with the type.
    try {
        QRCodeDataSender sender(256, "");
        FAIL() << "an empty text made a sender";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "QRCodeDataToSend empty.");
    }
    // Random letters keep six bits of each eight through gzip: 300,000 of
    // them need some 1,100 pieces, more than a count of three digits names.
    EXPECT_THROW(QRCodeDataSender(256, Letters(300'000, 1)), QRCodeDataTooLargeError);
    // One width below the range and one just above it. The text is valid in both, so only the
    // width can be the reason for the refusal.
    EXPECT_THROW(QRCodeDataSender(0, "text"), std::invalid_argument);
    EXPECT_THROW(QRCodeDataSender(platform::QrWriter::kMaxWidth + 1, "text"), std::invalid_argument);
}

TEST(QRCodeDataSenderTest, CyclesThroughThePiecesAndBackToTheFirst)
{
    const std::string text = LettersOfPieces(2, 2);
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(text);
    ASSERT_EQ(pieces.size(), 2u);
    QRCodeDataSender sender(256, text);
    ASSERT_EQ(sender.PieceCount(), 2u);
    const platform::QrReader reader;
    // Five pictures of two pieces run through the indexes 0, 1, 0, 1, 0 and so pass the wrap
    // twice. The index is read before Send because it names the piece about to be drawn; Send then
    // moves on to the next.
    for (size_t shown = 0; shown < 5; ++shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(sender.CurrentIndex(), shown % 2);
        const platform::RgbaImage picture = sender.Send();
        ASSERT_EQ(picture.mWidth, 256);
        ASSERT_EQ(picture.mHeight, 256);
        EXPECT_EQ(reader.Read(picture), QRCodeDataTransfer::GetQRCodeDataToSend(pieces, shown % 2));
    }
}

TEST_F(TransferFixture, EveryPictureOfTheSenderReadsTheSameInZbarAndOurReader)
{
    // A full cycle of a list of 300 devices (some 90 pieces: every digit in
    // the index field), at the app's 256 pixels and at a screen-sized 600.
    const std::string json = Devices(300)->ExportToJson();
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(json);
    // More than 20 pieces means the last digit of the index has gone through 0 to 9 twice and the
    // tens digit has reached 2. A list that compressed to less would leave most digits of the
    // field untried.
    ASSERT_GT(pieces.size(), 20u);
    test::ZbarReader zbar;
    const platform::QrReader reader;
    for (const int width : {256, 600}) {
        SCOPED_TRACE(width);
        // Each width gets its own sender and receiver: the sender has to start at piece 0 to stay
        // in step with i, and a finished receiver would no longer show whether these pictures
        // complete a set.
        QRCodeDataSender sender(width, json);
        QRCodeDataReveiver receiver;
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const platform::RgbaImage picture = sender.Send();
            const std::string chunk = QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i);
            ASSERT_EQ(zbar.Read(picture), chunk);
            ASSERT_EQ(reader.Read(picture), chunk);
            receiver.ReceiveText(zbar.Read(picture));
        }
        EXPECT_TRUE(receiver.IsReceivedSuccessful());
        // A finished receiver answers any call with the whole text, so an empty chunk is enough to
        // fetch it.
        EXPECT_EQ(receiver.ReceiveText(""), json);
    }
}

TEST(QRCodeDataReveiverTest, FramesInAnyOrderWithRepeatsAndForeignCodes)
{
    const std::string text = LettersOfPieces(3, 4);
    QRCodeDataSender sender(256, text);
    ASSERT_EQ(sender.PieceCount(), 3u);
    std::vector<platform::RgbaImage> pictures;
    // The first cycle starts at piece 0, so pictures[i] shows piece i.
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(sender.Send());
    }
    const platform::RgbaImage label = platform::QrWriter::Write(
        "kwomz7A1B2C3D4E5F6Spielgeraet Nord        01700112233445566778899aabbccddeeff", 256);
    const platform::RgbaImage blank(64, 48);

    QRCodeDataReveiver receiver;
    EXPECT_EQ(receiver.ReceiveProgress(), 0);
    const auto show
        = [&](const platform::RgbaImage& p) { return receiver.Receive(p.mPixels, p.mWidth, p.mHeight); };
    struct Step {
        const platform::RgbaImage* picture;
        int progress;
    };
    // The percentages are cut, not rounded: 100 / 3 gives 33 and 200 / 3 gives 66. The label comes
    // once before any piece and once after, and picture 2 comes twice; neither moves the progress.
    const Step steps[] = {
        {&blank, 0}, {&label, 0}, {&pictures[2], 33}, {&label, 33}, {&pictures[0], 66}, {&pictures[2], 66}};
    for (const auto& step : steps) {
        EXPECT_EQ(show(*step.picture), "");
        EXPECT_EQ(receiver.ReceiveProgress(), step.progress);
        EXPECT_FALSE(receiver.IsReceivedSuccessful());
    }
    EXPECT_EQ(show(pictures[1]), text);
    EXPECT_TRUE(receiver.IsReceivedSuccessful());
    EXPECT_EQ(receiver.ReceiveProgress(), 100);
    // Once done, every frame gives the text again, whatever it shows.
    EXPECT_EQ(show(blank), text);
    EXPECT_EQ(show(label), text);
    // No pixels at all for a claimed 1280 x 720 still gives the text, because the frame is not
    // looked at any more.
    EXPECT_EQ(receiver.Receive({}, 1280, 720), text);

    QRCodeDataReveiver shortFrame;
    // A readable picture cut to 1000 elements, far too few for the 65,536 pixels of 256 x 256. The
    // receiver has to treat it as a frame without a code instead of reading past the end.
    EXPECT_EQ(shortFrame.Receive(std::span(pictures[0].mPixels).first(1000), 256, 256), "");
    EXPECT_EQ(shortFrame.ReceiveProgress(), 0);
}

TEST(QRCodeDataReveiverTest, ProgressIsTheWholePercentOfPiecesReceived)
{
    struct Case {
        size_t count;
        size_t received;
        int progress;
    };
    // 29 of 100 is where a double quotient times 100 falls to 28.
    const Case cases[] = {{7, 1, 14}, {3, 1, 33}, {3, 2, 66}, {100, 29, 29}, {999, 998, 99}, {100, 57, 57}};
    // The received count stays below the total in each case, so no reassembly starts and the
    // filler pieces need not hold gzip data. With 998 of 999 the quotient is 99.9 and is cut to
    // 99: 100 is kept for a complete set.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.count));
        QRCodeDataReveiver receiver;
        std::vector<std::string> pieces(c.count, std::string(200, 'A'));
        for (size_t i = 0; i < c.received; ++i) {
            EXPECT_EQ(receiver.ReceiveText(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i)), "");
        }
        EXPECT_EQ(receiver.ReceiveProgress(), c.progress);
        ASSERT_TRUE(receiver.ReceivedPieces());
        // The collection has a slot for each announced piece from the first chunk on, so its size
        // is the total and not the number received.
        EXPECT_EQ(receiver.ReceivedPieces()->size(), c.count);
    }
}

TEST(QRCodeDataReveiverTest, AFailedReassemblyStartsAgainFromZero)
{
    const std::string text = LettersOfPieces(3, 6);
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(text);
    ASSERT_EQ(pieces.size(), 3u);
    auto damaged = pieces;
    // The replacement always differs from the old character and is itself a Base64 character, so
    // the damage gets through the decoding and has to be found in the gzip data. Piece 1 of three
    // is full, so position 17 is data, not padding.
    damaged[1][17] = damaged[1][17] == 'x' ? 'y' : 'x';

    QRCodeDataReveiver receiver;
    // The third chunk completes the set and sets off the reassembly. Its failure shows only as an
    // empty answer, the same as for a set still incomplete; the checks below tell the two apart.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver.ReceiveText(QRCodeDataTransfer::GetQRCodeDataToSend(damaged, i)), "");
    }
    EXPECT_EQ(receiver.ReceiveProgress(), 0);
    EXPECT_FALSE(receiver.ReceivedPieces());
    EXPECT_FALSE(receiver.IsReceivedSuccessful());

    // The next chunk sizes the new collection by its own count.
    const std::string otherText = LettersOfPieces(5, 8);
    const auto other = QRCodeDataTransfer::GetPreparedSendData(otherText);
    ASSERT_EQ(other.size(), 5u);
    EXPECT_EQ(receiver.ReceiveText(QRCodeDataTransfer::GetQRCodeDataToSend(other, 2)), "");
    EXPECT_EQ(receiver.ReceivedPieces()->size(), other.size());
    EXPECT_EQ(receiver.ReceiveProgress(), static_cast<int>(100 / other.size()));
    std::string received;
    // Piece 2 is already there and comes again as a repeat. The set is complete at index 4, the
    // last round, so the final answer is the text.
    for (size_t i = 0; i < other.size(); ++i) {
        received = receiver.ReceiveText(QRCodeDataTransfer::GetQRCodeDataToSend(other, i));
    }
    EXPECT_EQ(received, otherText);
}

TEST_F(TransferFixture, ExportedListsArriveWhateverOrderTheChunksCome)
{
    std::mt19937 random(11);
    for (const size_t count : {size_t{1}, size_t{50}, size_t{2000}}) {
        SCOPED_TRACE(count);
        const auto sent = Devices(count);
        const std::string json = sent->ExportToJson();
        const auto pieces = QRCodeDataTransfer::GetPreparedSendData(json);
        ASSERT_FALSE(pieces.empty());
        // The largest list has to fit too: above this count no chunk can be built, and the loop
        // below would collect empty texts.
        ASSERT_LE(pieces.size(), QRCodeDataTransfer::mcMaxPieceCount);
        // Every chunk twice, shuffled, with a label and noise in between,
        // as a camera catches a cycling display.
        std::vector<std::string> seen;
        for (size_t i = 0; i < pieces.size(); ++i) {
            seen.push_back(QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i));
            // Appending an element of the same vector is allowed even when the vector has to grow:
            // push_back must work with a reference into itself.
            seen.push_back(seen.back());
        }
        seen.push_back("kwomz7A1B2C3D4E5F6Spielgeraet Nord        01700112233445566778899aabbccddeeff");
        seen.push_back("https://example.org/");
        std::shuffle(seen.begin(), seen.end(), random);

        QRCodeDataReveiver receiver;
        std::string received;
        for (const auto& text : seen) {
            received = receiver.ReceiveText(text);
            // The text comes with the last missing piece, usually before the shuffled list is used
            // up. Stopping there ignores the remaining repeats, foreign codes included.
            if (!received.empty()) {
                break;
            }
        }
        ASSERT_EQ(received, json);
        EXPECT_TRUE(receiver.IsReceivedSuccessful());
        const auto imported = DeviceList::ImportFromJson(received);
        ASSERT_EQ(imported->GetDeviceList().size(), count);
        EXPECT_EQ(PlainFields(*imported), PlainFields(*sent));
    }
}

} // namespace
} // namespace kwo
