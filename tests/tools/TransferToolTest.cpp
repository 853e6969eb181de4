// send-qr and receive with the real binary: pictures written by one store
// and read, in any order, into another.
#include "ToolFixture.h"

#include "platform/camera/TestMedia.h"
#include "platform/camera/VideoDecoder.h"
#include "platform/qr/QrWriter.h"
#include "store/ExportedList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <tuple>

namespace kwo::tool::test {
namespace {

using Entry = std::tuple<std::string, std::string, std::string, std::string>;

// The generator is taken by reference, so each call continues the sequence where the last one
// stopped, and a fixed seed gives the same texts on every run. The alphabet must not be empty,
// because its size is the divisor.
std::string RandomText(std::mt19937& random, size_t length, std::string_view alphabet)
{
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// A name padded to the label's 24 characters (counted as characters, not
// bytes: the names carry umlauts).
std::string Name24(std::string name)
{
    // In UTF-8 the bytes after a character's first one have the top bits 10, so counting the other
    // bytes counts characters: "Gerät" is six bytes but five characters.
    const auto characters
        = std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; });
    // "Bleibt" has 6 characters and gets 18 spaces. A name over 24 characters would make the
    // difference negative, which turns into a huge size_t, so callers must stay within 24.
    name.append(static_cast<size_t>(24 - characters), ' ');
    return name;
}

class TransferToolTest : public KwopinToolTest {
protected:
    // The four plain fields of every stored device, read through export.
    std::set<Entry> Devices(const fs::path& dir)
    {
        const auto r = Admin({"export"}, dir);
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        std::set<Entry> entries;
        // With exceptions turned off, output that is not JSON becomes a discarded value, which
        // fails the is_object test below and is reported with the raw text instead of throwing.
        const auto json = nlohmann::json::parse(r.mOut, nullptr, false);
        if (!json.is_object() || !json.contains("mList")) {
            ADD_FAILURE() << r.mOut;
            return entries;
        }
        for (const auto& e : json["mList"]) {
            // The id is the third field, which is why the tests look at std::get<2>. The set makes
            // comparisons independent of the order in which a store lists its devices.
            entries.emplace(e["mDn"], e["mPnr"], e["mDid"], e["mKey"]);
        }
        return entries;
    }

    void AddLabel(const fs::path& dir, const std::string& label)
    {
        const auto r = Tool({"add-label", "--data-dir", dir.string(), label}, kAdmin + "\n");
        // ASSERT returns from this helper only; the calling test goes on after a failure.
        ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    }

    // A store with the devices of `list`, brought in by one import.
    fs::path StoreWith(const std::string& name, ExportedList& list)
    {
        const fs::path dir = InitialisedStore(name);
        const fs::path file = mScratch / (name + ".json");
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the import's process opens it.
        std::ofstream(file) << list.ExportToJson();
        const auto r = Admin({"import", file.string()}, dir);
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        return dir;
    }

    // A store with `count` devices, ids "SEND00000001"…, names with umlauts.
    fs::path Sender(size_t count)
    {
        std::mt19937 random(5);
        ExportedList list;
        for (size_t i = 1; i <= count; ++i) {
            // Sized for four letters plus eight digits, and for three digits, each with the
            // closing zero: device 7 gives "SEND00000007" and "007". From 1000 on, snprintf would
            // cut the place, and places would repeat.
            char id[13], place[4];
            std::snprintf(id, sizeof id, "SEND%08zu", i);
            std::snprintf(place, sizeof place, "%03zu", i);
            list.Add(std::make_shared<ExportedData>(
                "Gerät Süd " + std::to_string(i), place, id, RandomText(random, 32, "0123456789abcdef")));
        }
        return StoreWith("sender", list);
    }

    // The tool prints one path per line; the result keeps that order, which the first test checks
    // to be the order of the pieces.
    std::vector<fs::path> SendQr(const fs::path& dir, const fs::path& out, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"send-qr", "--out", out.string()};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = Admin(args, dir);
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        std::vector<fs::path> files;
        for (const auto& line : Lines(r.mOut)) {
            files.emplace_back(line);
        }
        return files;
    }

    ToolResult Receive(const fs::path& dir, const std::vector<fs::path>& files)
    {
        std::vector<std::string> args{"receive", "--data-dir", dir.string()};
        for (const auto& file : files) {
            args.push_back(file.string());
        }
        return Tool(args, kAdmin + "\n");
    }
};

TEST_F(TransferToolTest, PicturesInShuffledOrderMoveTheDevicesIntoAnotherStore)
{
    const fs::path sender = Sender(25);
    const fs::path receiver = InitialisedStore("receiver");
    // One device the receiver keeps, one the transfer replaces.
    AddLabel(receiver, Label("KEEP00000001", Name24("Bleibt"), "900"));
    // Same id as the sender's third device but another name, so the final comparison shows whether
    // the old entry was replaced or kept.
    AddLabel(receiver, Label("SEND00000003", Name24("Alter Name"), "003"));

    const auto files = SendQr(sender, mScratch / "qr");
    ASSERT_GT(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) {
        // Piece numbers have three digits, so the first of five is "kwopin-qr-001-von-005.png".
        // The total stands behind a fixed "00", so this expectation fits totals below ten; a
        // sender with more pieces needs other padding here.
        EXPECT_EQ(files[i].filename().string(),
            "kwopin-qr-" + std::string(i + 1 < 10 ? "00" : "0") + std::to_string(i + 1) + "-von-00"
                + std::to_string(files.size()) + ".png");
        EXPECT_EQ(fs::status(files[i]).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none)
            << "the pictures carry the keys";
        std::string error;
        const auto picture = platform::VideoDecoder::DecodePicture(files[i].string(), error);
        ASSERT_TRUE(picture) << error;
        EXPECT_GE(picture->mWidth, 600) << "readable from a screen";
    }

    // Shuffled, one picture twice and a device label in between: a camera
    // sees repeats and other codes.
    std::vector<fs::path> seen = files;
    seen.push_back(files[1]);
    const fs::path label = mScratch / "label.png";
    ASSERT_TRUE(
        platform::test::WritePng(label, platform::QrWriter::Write(Label("FOREIGN00001", "x", "001"), 400)));
    seen.push_back(label);
    std::shuffle(seen.begin(), seen.end(), std::mt19937(3));

    const std::set<Entry> before = Devices(receiver);
    const auto r = Receive(receiver, seen);
    ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    // The count is of devices, not pictures: the repeated picture adds nothing, the foreign label
    // is not taken in, and the replaced device is one of the 25.
    EXPECT_EQ(r.mOut, "25\n");

    std::set<Entry> expected = Devices(sender);
    // Of the earlier content only the kept device is carried over; the old SEND00000003 is left
    // out, as the sender's entry must have taken its place. That makes 26 entries.
    for (const auto& entry : before) {
        if (std::get<2>(entry) == "KEEP00000001") {
            expected.insert(entry);
        }
    }
    EXPECT_EQ(Devices(receiver), expected);
}

TEST_F(TransferToolTest, OnlyTheChosenDevicesAreSent)
{
    const fs::path sender = Sender(4);
    const fs::path receiver = InitialisedStore("receiver");
    // An unknown id beside known ones is passed over, since SendQr expects exit 0. A selection
    // without one known id is refused, as SendQrRefusesWhatItCannotSendAndWritesNothing checks.
    const auto files = SendQr(sender, mScratch / "qr", {"--ids", "SEND00000002,SEND00000004,NOSUCHDEVICE"});
    const auto r = Receive(receiver, files);
    ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    EXPECT_EQ(r.mOut, "2\n");
    std::set<std::string> ids;
    for (const auto& entry : Devices(receiver)) {
        ids.insert(std::get<2>(entry));
    }
    EXPECT_EQ(ids, (std::set<std::string>{"SEND00000002", "SEND00000004"}));
}

TEST_F(TransferToolTest, AVideoOfTheCyclingCodesIsReadLikeTheScreen)
{
    const fs::path sender = Sender(12);
    const fs::path receiver = InitialisedStore("receiver");
    const auto files = SendQr(sender, mScratch / "qr");
    // The cycle filmed from its third piece on, each code for three
    // frames, as a phone records a display that was already running.
    std::vector<platform::RgbaImage> frames;
    // Starting two along and wrapping round, five pictures would come as indexes 2, 3, 4, 0, 1:
    // each is shown once, and reading must not depend on piece 1 coming first.
    for (size_t shown = 0; shown < files.size(); ++shown) {
        std::string error;
        const auto picture
            = platform::VideoDecoder::DecodePicture(files[(shown + 2) % files.size()].string(), error);
        ASSERT_TRUE(picture) << error;
        frames.insert(frames.end(), 3, *picture);
    }
    const fs::path video = mScratch / "screen.avi";
    ASSERT_TRUE(platform::test::WriteVideo(video, frames, 10));
    const auto r = Receive(receiver, {video});
    ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    EXPECT_EQ(r.mOut, "12\n");
    EXPECT_EQ(Devices(receiver), Devices(sender));
}

TEST_F(TransferToolTest, MissingPiecesAreNamedAndTheStoreIsLeftAlone)
{
    const fs::path sender = Sender(20);
    const fs::path receiver = InitialisedStore("receiver");
    AddLabel(receiver, Label("KEEP00000001", Name24("Bleibt"), "900"));
    const auto files = SendQr(sender, mScratch / "qr");
    ASSERT_GT(files.size(), 3u);
    const std::set<Entry> before = Devices(receiver);
    // The raw stored value is compared besides the exported devices, so a change that the export
    // does not show is noticed too.
    const std::optional<std::string> stored = StoredValue(receiver, "MZ7CGDeviceList");

    // Drops the first and the last piece. With more than three files at least two remain, so the
    // tool has pieces to read and must name the gap instead of reporting that it found none.
    std::vector<fs::path> some(files.begin() + 1, files.end() - 1);
    const auto missing = Receive(receiver, some);
    ExpectOneLineError(missing);
    EXPECT_NE(missing.mErr.find("Es fehlen 2 von " + std::to_string(files.size()) + " QR-Teilen (Teil 1, "
                  + std::to_string(files.size()) + ")"),
        std::string::npos)
        << missing.mErr;

    const fs::path text = mScratch / "notes.txt";
    std::ofstream(text) << "keine Bilder\n";
    const fs::path label = mScratch / "label.png";
    ASSERT_TRUE(
        platform::test::WritePng(label, platform::QrWriter::Write(Label("FOREIGN00001", "x", "001"), 400)));
    struct Case {
        const char* what;
        std::vector<fs::path> files;
        const char* error;
    };
    const Case cases[] = {
        {"no piece at all", {label}, "Kein QR-Teil"},
        {"a file that is no picture", {files[0], text}, "Weder Bild noch Video"},
        {"a folder", {mScratch / "qr"}, "keine Datei"},
        {"no file", {}, "mindestens eine DATEI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Receive(receiver, c.files);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find(c.error), std::string::npos) << r.mErr;
    }
    EXPECT_EQ(StoredValue(receiver, "MZ7CGDeviceList"), stored);
    EXPECT_EQ(Devices(receiver), before);
}

TEST_F(TransferToolTest, SendQrRefusesWhatItCannotSendAndWritesNothing)
{
    const fs::path sender = Sender(2);
    const fs::path used = mScratch / "used";
    SendQr(sender, used);

    // A list whose export needs more than 999 pieces: random names, ids
    // and keys keep gzip from shrinking it much.
    std::mt19937 random(9);
    // Each record holds 64 random characters, worth about 33 bytes of information (80 + 10 + 48 +
    // 128 bits), so 6000 records cannot be packed below roughly 200 kB. Fewer records, or pieces
    // that hold more, could let the list fit into 999.
    ExportedList list;
    for (int i = 0; i < 6000; ++i) {
        list.Add(std::make_shared<ExportedData>(RandomText(random, 17, "abcdefghijklmnopqrstuvwxyz"),
            RandomText(random, 3, "0123456789"), RandomText(random, 12, "0123456789ABCDEF"),
            RandomText(random, 32, "0123456789abcdef")));
    }
    const fs::path big = StoreWith("big", list);

    struct Case {
        const char* what;
        fs::path dir;
        std::vector<std::string> args;
        std::string stdinText;
        const char* error;
    };
    const fs::path fresh = mScratch / "fresh";
    const Case cases[] = {
        {"no --out", sender, {"send-qr"}, kAdmin + "\n", "--out"},
        {"wrong password", sender, {"send-qr", "--out", fresh.string()}, "falsch\n", "Ungültiges Passwort"},
        {"no selected device", sender, {"send-qr", "--out", fresh.string(), "--ids", "NOSUCHDEVICE"},
            kAdmin + "\n", "Keines der Geräte"},
        {"pictures of an earlier send", sender, {"send-qr", "--out", used.string()}, kAdmin + "\n",
            "schon QR-Bilder"},
        {"more than 999 pieces", big, {"send-qr", "--out", fresh.string()}, kAdmin + "\n", "mehr als 999"},
    };
    const auto usedBefore = std::distance(fs::directory_iterator(used), fs::directory_iterator());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", c.dir.string()});
        const auto r = Tool(args, c.stdinText);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find(c.error), std::string::npos) << r.mErr;
        // The refusal has to come before the folder is created, even an empty one; the cases share
        // this path, so a leftover would also spoil the checks after it.
        EXPECT_FALSE(fs::exists(fresh));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(used), fs::directory_iterator()), usedBefore);
}

} // namespace
} // namespace kwo::tool::test
