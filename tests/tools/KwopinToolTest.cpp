/*
 * Runs the command line tool as a child process and judges it by exit code, stdout, stderr and
 * what is left in the store. Tool starts it with arguments and stdin spelled out, while Admin is
 * the short form for commands given the administrator password. StoredValue and StoreRawValue go
 * round the tool to read or plant raw entries, so many refusals are checked by comparing an entry
 * before and after. Crypt and Clock are state of the test process, not of the child, and tests
 * that use them set them up and release them again.
 */
#include "ToolFixture.h"

#include "platform/base/Clock.h"
#include "platform/camera/CameraShot.h"
#include "platform/camera/TestMedia.h"
#include "platform/qr/QrWriter.h"
#include "store/Crypt.h"
#include "store/Device.h"
#include "store/DeviceList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kwo::tool::test {
namespace {

TEST_F(KwopinToolTest, HelpAndBadCommandLines)
{
    const auto help = Tool({"--help"});
    EXPECT_EQ(help.mExitCode, 0);
    for (const char* command : {"init", "add-label", "list", "export", "import", "code", "label"}) {
        EXPECT_NE(help.mOut.find(command), std::string::npos) << command;
    }

    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Two rows look harmless but are refused on purpose: label works on its text alone and takes
    // no data folder, and init takes passwords from stdin, not as arguments.
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {"frobnicate"}},
        {"option the command does not take", {"label", "--data-dir", "x", "kwomz7"}},
        {"option without its value", {"code", "--id"}},
        {"misspelt option", {"code", "--idd", "A", "--key", kKey}},
        {"label without its text", {"label"}},
        {"import without a file", {"import", "--data-dir", "x"}},
        {"password given as an argument", {"init", "--data-dir", "x", kAdmin, kUser}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectOneLineError(Tool(c.args));
    }
}

TEST_F(KwopinToolTest, InitSetsBothPasswordsOnceOnly)
{
    // Both passwords come on stdin, the administrator's on the first line and the user's on the
    // second.
    const auto r = Tool({"init", "--data-dir", mData.string()}, kPasswords);
    ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    const auto stored = StoredValue(mData, "MZ7CGPasswordList");
    ASSERT_TRUE(stored.has_value());
    const auto list = nlohmann::json::parse(*stored);
    // The size has to be asserted before the entries are used: indexing a const JSON array past
    // its end is undefined behaviour, not a test failure.
    ASSERT_EQ(list["mPasswordList"].size(), 2u);
    EXPECT_EQ(list["mPasswordList"][0]["mPasswordId"], "ADMIN");
    EXPECT_EQ(list["mPasswordList"][1]["mPasswordId"], "USER");
    // The stored list must not contain the administrator password in clear text.
    EXPECT_EQ(stored->find(kAdmin), std::string::npos);

    struct stat st { };
    ASSERT_EQ(stat(mData.c_str(), &st), 0);
    // st_mode also carries the file type, so the mask cuts it down to the permission bits. The
    // folder is open to its owner alone, and so is the database in it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((mData / "prefs.sqlite").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second init must not replace the passwords (it would lock every
    // device out of the store under a new master key).
    const auto again = Tool({"init", "--data-dir", mData.string()}, "Anders456\n9876\n");
    ExpectOneLineError(again);
    // The raw text is compared, not the parsed list, so even storing the entries again in another
    // form would show.
    EXPECT_EQ(StoredValue(mData, "MZ7CGPasswordList"), stored);
    // The old administrator password still opens the store.
    EXPECT_EQ(Admin({"list"}, mData).mExitCode, 0);
}

TEST_F(KwopinToolTest, InitRefusesPasswordsBreakingTheirRulesAndStoresNothing)
{
    struct Case {
        const char* what;
        std::string stdinText;
    };
    // Each password row breaks one rule and keeps the other line valid where there is one.
    // "Geh1mXy" has a digit and both cases but seven characters, while "GeheimGeheim" is long
    // enough and lacks the digit. Eight characters are enough, as Neu12345 shows in the passwd
    // test.
    const Case cases[] = {
        {"administrator password without a digit", "GeheimGeheim\n4711\n"},
        {"administrator password of seven characters", "Geh1mXy\n4711\n"},
        {"user password is an ascending run", kAdmin + "\n12345\n"},
        {"user password of four equal characters", kAdmin + "\n7777\n"},
        {"user password missing", kAdmin + "\n"},
        {"nothing on stdin", ""},
    };
    // The rows share mData. If one of them stored its passwords, the following ones would be
    // refused for that and no longer for their own fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Tool({"init", "--data-dir", mData.string()}, c.stdinText);
        ExpectOneLineError(r);
        EXPECT_EQ(r.mErr.find(kAdmin), std::string::npos) << "a password reached stderr";
        // Both outcomes are fine: no entry at all, or an entry whose list is empty. In either case
        // a later init can still set the passwords.
        const auto stored = StoredValue(mData, "MZ7CGPasswordList");
        if (stored) {
            EXPECT_EQ(nlohmann::json::parse(*stored)["mPasswordList"].size(), 0u);
        }
    }
}

TEST_F(KwopinToolTest, AddLabelListAndReplaceByDeviceId)
{
    // Label gets the fields as they stand in the label text, the name padded to 24 characters and
    // the place number to three. The blanks are trimmed before the device is listed.
    const auto dir = InitialisedStore();
    // Place numbers sort as text: "10" before "9".
    for (const auto& label : {Label("A00000000001", "Halle Nord              ", "  9"),
             Label("A00000000002", "  Halle Süd             ", " 10"),
             Label("A00000000003", std::string(24, ' '), "100")}) {
        const auto r = Admin({"add-label", label}, dir);
        ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    }
    auto list = Admin({"list"}, dir);
    ASSERT_EQ(list.mExitCode, 0) << list.mErr;
    // The trimmed numbers are what is sorted: "10" is a prefix of "100", and '1' comes before '9'.
    // Sorted with their blanks they would come as 9, 10, 100. A blank name leaves an empty last
    // column, but its tab stays.
    EXPECT_EQ(Lines(list.mOut),
        (std::vector<std::string>{
            "10\tA00000000002\tHalle Süd", "100\tA00000000003\t", "9\tA00000000001\tHalle Nord"}));
    EXPECT_EQ(list.mOut.find(kKey), std::string::npos) << "list must not show keys";

    // The same device id again: the new values win, no second entry.
    const auto replace = Admin({"add-label", Label("A00000000001", "Ersatzgerät             ", "001")}, dir);
    ASSERT_EQ(replace.mExitCode, 0) << replace.mErr;
    list = Admin({"list"}, dir);
    EXPECT_EQ(Lines(list.mOut).size(), 3u);
    // The replaced device moves from the last line to the first, as "001" sorts before "10".
    EXPECT_EQ(Lines(list.mOut)[0], "001\tA00000000001\tErsatzgerät");

    // Read past the tool, because list shows the decrypted device and could not tell whether the
    // entry on disk is encrypted.
    const auto stored = StoredValue(dir, "MZ7CGDeviceList");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->find("A00000000001"), std::string::npos) << "device ids are stored encrypted";
    EXPECT_EQ(stored->find(kKey), std::string::npos) << "keys are stored encrypted";
}

TEST_F(KwopinToolTest, WrongAdministratorPasswordChangesNothing)
{
    const auto dir = InitialisedStore();
    ASSERT_EQ(Admin({"add-label", Label("A00000000001", std::string(24, 'n'), "001")}, dir).mExitCode, 0);
    // Exported while the password is right, so the import row has a sound file and can fail on its
    // password alone.
    const auto exportFile = mScratch / "export.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(exportFile) << Admin({"export"}, dir).mOut;
    const auto devicesBefore = StoredValue(dir, "MZ7CGDeviceList");
    const auto passwordsBefore = StoredValue(dir, "MZ7CGPasswordList");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string stdinText;
    };
    const Case cases[] = {
        {"list", {"list"}, "Geheim124\n"},
        {"export", {"export"}, "geheim123\n"},
        {"add-label", {"add-label", Label("A00000000009", std::string(24, 'n'), "002")}, "Falsch999\n"},
        {"import", {"import", exportFile.string()}, "Falsch999\n"},
        {"empty password", {"list"}, "\n"},
        {"no password at all", {"list"}, ""},
        {"the user password", {"list"}, kUser + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are put together by hand, since Admin would send the right password and
        // each row needs its own stdin.
        std::vector<std::string> args = c.args;
        args.push_back("--data-dir");
        args.push_back(dir.string());
        ExpectOneLineError(Tool(args, c.stdinText));
        // Compared after each row, so a change is reported under the command that made it. The
        // password list is watched as well, although none of these commands is meant to set a
        // password.
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), devicesBefore);
        EXPECT_EQ(StoredValue(dir, "MZ7CGPasswordList"), passwordsBefore);
    }
    // A store without passwords has nothing to log in to.
    ExpectOneLineError(Admin({"list"}, mScratch / "empty"));
}

TEST_F(KwopinToolTest, AddLabelRefusesTextsThatAreNoLabel)
{
    const auto dir = InitialisedStore();
    const auto before = StoredValue(dir, "MZ7CGDeviceList");
    // One text is the six-character prefix alone, one is a valid label with a character too many,
    // and one is a valid label whose prefix is in capitals. So the length must match exactly and
    // the prefix is case-sensitive.
    for (const std::string& text :
        {std::string("kwomz7"), Label("A00000000001", std::string(24, 'n'), "001") + "0",
            "KWOMZ7" + Label("A00000000001", std::string(24, 'n'), "001").substr(6)}) {
        SCOPED_TRACE(text);
        ExpectOneLineError(Admin({"add-label", text}, dir));
    }
    EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), before);
}

TEST_F(KwopinToolTest, ExportAndImportMoveDevicesBetweenStores)
{
    const auto sender = InitialisedStore("sender");
    for (const auto& label : {Label("A00000000001", "Eins                    ", "001"),
             Label("A00000000002", "Zwei                    ", "002"),
             Label("A00000000003", "Drei                    ", "003")}) {
        ASSERT_EQ(Admin({"add-label", label}, sender).mExitCode, 0);
    }

    const auto all = Admin({"export"}, sender);
    ASSERT_EQ(all.mExitCode, 0) << all.mErr;
    // ordered_json keeps the members in the order of the file. The plain json type sorts them by
    // name, which would put mCs before mList and make the check on the first member meaningless.
    const auto json = nlohmann::ordered_json::parse(all.mOut);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json.begin().key(), "mList");
    ASSERT_EQ(json["mList"].size(), 3u);
    // Comparing the dumped text pins the order of the members too, not just their values. The
    // export carries the device key in clear text, unlike the store.
    EXPECT_EQ(json["mList"][0].dump(),
        R"({"mDn":"Eins","mPnr":"001","mDid":"A00000000001","mKey":")" + kKey + R"("})");
    EXPECT_EQ(json["mCs"].get<std::string>().size(), 44u);

    // The ids are given out of order and one of them is unknown. The export keeps the order of the
    // list, 1 before 3, and passes over the unknown id without failing.
    const auto some = Admin({"export", "--ids", "A00000000003,A00000000001,UNKNOWN"}, sender);
    ASSERT_EQ(some.mExitCode, 0) << some.mErr;
    const auto someJson = nlohmann::json::parse(some.mOut);
    ASSERT_EQ(someJson["mList"].size(), 2u);
    EXPECT_EQ(someJson["mList"][0]["mDid"], "A00000000001");
    EXPECT_EQ(someJson["mList"][1]["mDid"], "A00000000003");

    // The receiver knows device 3 under another name: the received one wins.
    const auto receiver = InitialisedStore("receiver");
    ASSERT_EQ(
        Admin({"add-label", Label("A00000000003", "Alt                     ", "050")}, receiver).mExitCode,
        0);
    ASSERT_EQ(
        Admin({"add-label", Label("B00000000001", "Eigenes                 ", "999")}, receiver).mExitCode,
        0);
    // The partial export is what travels: device 1 is new to the receiver, device 3 is known there
    // as "Alt" at place 050, and device 2 stays behind.
    const auto file = mScratch / "some.json";
    std::ofstream(file) << some.mOut;
    const auto imported = Admin({"import", file.string()}, receiver);
    ASSERT_EQ(imported.mExitCode, 0) << imported.mErr;
    // The count is that of the devices received, whether added or replaced: one new and one
    // replaced make 2, though the store then holds three.
    EXPECT_EQ(imported.mOut, "2\n");
    // Device 3 has taken over both name and place, so no line with 050 is left, and the receiver's
    // own device is untouched.
    EXPECT_EQ(Lines(Admin({"list"}, receiver).mOut),
        (std::vector<std::string>{
            "001\tA00000000001\tEins", "003\tA00000000003\tDrei", "999\tB00000000001\tEigenes"}));
}

TEST_F(KwopinToolTest, ImportOfADamagedFileLeavesTheStoreUnchanged)
{
    const auto dir = InitialisedStore();
    ASSERT_EQ(Admin({"add-label", Label("A00000000001", std::string(24, 'n'), "001")}, dir).mExitCode, 0);
    const std::string good = Admin({"export"}, dir).mOut;
    // The damaged contents below are derived from this text, so an empty export would make the
    // rows pointless.
    ASSERT_FALSE(good.empty());
    std::string wrongChecksum = good;
    // The text searched for is eight characters long, so adding 7 lands on its last one, the first
    // letter of the name. Swapping n for N keeps the length and the JSON valid, which leaves the
    // checksum as the thing that no longer fits.
    wrongChecksum.replace(wrongChecksum.find("\"mDn\":\"n") + 7, 1, "N");
    // No device has this id, so the export succeeds with an empty list. It is the tool's own
    // output and is refused for having no devices, not for damage.
    std::string emptyList = Admin({"export", "--ids", "NOTHING"}, dir).mOut;

    const auto before = StoredValue(dir, "MZ7CGDeviceList");
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"cut off", good.substr(0, good.size() / 2)},
        {"changed after the checksum was taken", wrongChecksum},
        {"not JSON", "kwodtmmz7 garbage"},
        {"empty file", ""},
        {"valid export of no devices", emptyList},
        {"wrong member types", R"({"mList":"x","mCs":5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = mScratch / "damaged.json";
        std::ofstream(file, std::ios::trunc) << c.content;
        ExpectOneLineError(Admin({"import", file.string()}, dir));
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), before);
    }
    // A path that does not exist must end in the same kind of one-line error as a damaged file.
    ExpectOneLineError(Admin({"import", (mScratch / "missing.json").string()}, dir));
}

// The same code is computed twice, by the tool from its arguments and by Device from the store's
// code, so the two cannot drift apart unnoticed.
TEST_F(KwopinToolTest, CodeAgreesWithTheStoreForTheSameDeviceAndMinute)
{
    struct Case {
        const char* utc;
        platform::UtcDateTime minute;
        std::string deviceId;
        std::string key;
    };
    // In the second row the tool is given second 59 and the clock of the store stands at second
    // 30; the codes must still agree, as only the minute counts. The other rows take in a leap
    // day, a turn of the year, a one-character id and a key in mixed case.
    const Case cases[] = {
        {"2026-12-23T08:15Z", {2026, 12, 23, 8, 15, 0, 0}, "A1B2C3D4E5F6", kKey},
        {"2026-12-23T08:15:59Z", {2026, 12, 23, 8, 15, 30, 0}, "A1B2C3D4E5F6", kKey},
        {"2000-02-29T23:59Z", {2000, 2, 29, 23, 59, 0, 0}, "000000000001",
            "FFEEDDCCBBAA99887766554433221100"},
        {"2099-01-01T00:00Z", {2099, 1, 1, 0, 0, 0, 0}, "X", "0123456789ABCDEFfedcba9876543210aa"},
    };
    // Crypt is set up before the first Device is built and disposed of after the last. This
    // concerns the test process alone; the tool runs in its own.
    platform::SecretBytes master(32);
    ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(master))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        const auto r = Tool({"code", "--id", c.deviceId, "--key", c.key, "--utc", c.utc});
        ASSERT_EQ(r.mExitCode, 0) << r.mErr;
        // Four characters of code and the line end.
        ASSERT_EQ(r.mOut.size(), 5u);

        // Device has no parameter for the time and takes it from the process-wide clock, so that
        // clock is set to the minute the tool got through --utc.
        platform::Clock::Set(std::make_shared<platform::FakeClock>(platform::FromUtcDateTime(c.minute)));
        const Device device("Name", "001", c.deviceId, c.key);
        EXPECT_EQ(r.mOut, device.GetCode() + "\n");
        // Takes the fake clock away again, so it does not outlast its row.
        platform::Clock::Set(nullptr);
    }
    Crypt::Dispose();

    // Upper and lower case keys are the same key.
    std::string upper = kKey;
    for (auto& ch : upper) {
        // toupper is undefined for negative values, which a plain char may have; hence the cast to
        // unsigned char first.
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_EQ(Tool({"code", "--id", "A1B2C3D4E5F6", "--key", upper, "--utc", "2026-12-23T08:15Z"}).mOut,
        Tool({"code", "--id", "A1B2C3D4E5F6", "--key", kKey, "--utc", "2026-12-23T08:15Z"}).mOut);
    // Without --utc the current minute is used.
    const auto now = Tool({"code", "--id", "A1B2C3D4E5F6", "--key", kKey});
    EXPECT_EQ(now.mExitCode, 0) << now.mErr;
    // Just the length is checked, because the minute may change at any moment and the test cannot
    // know which one the tool saw.
    EXPECT_EQ(now.mOut.size(), 5u);
}

TEST_F(KwopinToolTest, CodeFailsWhenNoCodeCanBeComputed)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Without --key the tool looks for the key on stdin, which is empty here. kKey.substr(1) drops
    // one digit and makes the length odd, and the long id has 17 characters, one more than an AES
    // block of 16 bytes holds. The times fail for a missing Z, an offset, a day or an hour that
    // does not exist.
    const Case cases[] = {
        {"no --key", {"code", "--id", "A1B2C3D4E5F6"}},
        {"no --id", {"code", "--key", kKey}},
        {"key not hexadecimal", {"code", "--id", "A1", "--key", std::string(32, 'z')}},
        {"key of odd length", {"code", "--id", "A1", "--key", kKey.substr(1)}},
        {"key too short", {"code", "--id", "A1", "--key", "00"}},
        {"empty device id", {"code", "--id", "", "--key", kKey}},
        {"device id longer than one block", {"code", "--id", "12345678901234567", "--key", kKey}},
        {"local time instead of UTC", {"code", "--id", "A1", "--key", kKey, "--utc", "2026-12-23T08:15"}},
        {"time zone offset", {"code", "--id", "A1", "--key", kKey, "--utc", "2026-12-23T08:15+01:00"}},
        {"30 February", {"code", "--id", "A1", "--key", kKey, "--utc", "2026-02-30T08:15Z"}},
        {"hour 24", {"code", "--id", "A1", "--key", kKey, "--utc", "2026-12-23T24:00Z"}},
        {"not a date", {"code", "--id", "A1", "--key", kKey, "--utc", "gestern"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectOneLineError(Tool(c.args));
    }
}

TEST_F(KwopinToolTest, LabelPrintsTheTrimmedFields)
{
    const auto r = Tool({"label", Label("A1B2C3D4E5F6", "  Spielgerät Süd        ", "  7")});
    ASSERT_EQ(r.mExitCode, 0) << r.mErr;
    // Blanks at both ends are trimmed and the one inside the name stays; "  7" becomes "7". Unlike
    // list, this command prints the key, so its output is as secret as the label.
    EXPECT_EQ(r.mOut,
        R"({"deviceId":"A1B2C3D4E5F6","deviceName":"Spielgerät Süd","placeNr":"7","aesKey":")" + kKey
            + "\"}\n");
    ExpectOneLineError(Tool({"label", "kwomz7A1B2"}));
}

TEST_F(KwopinToolTest, LabelsAreReadFromPhotosAndScreenshots)
{
    const std::string text = Label("A1B2C3D4E5F6", "  Spielgerät Süd        ", "  7");
    const platform::RgbaImage code = platform::QrWriter::Write(text, 400);
    // Picks a simulated camera view by its name. A name that matches none gives an empty image
    // rather than another view.
    auto photo = [&](const char* view) {
        for (const auto& shot : platform::CameraShot::PhoneViews()) {
            if (shot.mName == view) {
                return platform::CameraShot::Take(code, shot.mOptions);
            }
        }
        return platform::RgbaImage{};
    };
    struct Case {
        const char* what;
        fs::path file;
        bool writtenFlag;
    };
    // The pictures are written while this list is being built. Each writer's result is kept in
    // writtenFlag and asserted in the loop, where the trace names the picture that failed.
    const std::vector<Case> cases{
        {"screenshot PNG", mScratch / "screen.png", platform::test::WritePng(mScratch / "screen.png", code)},
        {"phone photo JPEG", mScratch / "photo.jpg",
            platform::test::WriteJpeg(mScratch / "photo.jpg", photo("turned 20"))},
        {"slanted photo PNG", mScratch / "slanted.png",
            platform::test::WritePng(mScratch / "slanted.png", photo("slanted"))},
    };
    // The same label given as text sets the expected output, so a picture must yield exactly the
    // same bytes, umlauts and trimming included.
    const auto fromText = Tool({"label", text});
    ASSERT_EQ(fromText.mExitCode, 0) << fromText.mErr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.writtenFlag);
        const auto r = Tool({"label", "--image", c.file.string()});
        EXPECT_EQ(r.mExitCode, 0) << r.mErr;
        EXPECT_EQ(r.mOut, fromText.mOut);
    }

    const auto dir = InitialisedStore();
    // photo.jpg is the file the list of cases above has already written, so this step depends on
    // it.
    const auto added = Admin({"add-label", "--image", (mScratch / "photo.jpg").string()}, dir);
    ASSERT_EQ(added.mExitCode, 0) << added.mErr;
    EXPECT_EQ(
        Lines(Admin({"list"}, dir).mOut), (std::vector<std::string>{"7\tA1B2C3D4E5F6\tSpielgerät Süd"}));
}

TEST_F(KwopinToolTest, PicturesWithoutALabelFailInOneLineAndAddNothing)
{
    const auto dir = InitialisedStore();
    ASSERT_TRUE(
        platform::test::WritePng(mScratch / "wall.png", platform::test::Solid(640, 480, 200, 190, 180)));
    // This picture has a readable code, but its text is no label. It must be told apart from the
    // wall, where no code is found at all.
    ASSERT_TRUE(platform::test::WritePng(
        mScratch / "other.png", platform::QrWriter::Write("https://example.org", 300)));
    // The name ends in .png and the content is plain text, so the refusal has to come from the
    // content.
    std::ofstream(mScratch / "fake.png") << "no picture";
    fs::create_directory(mScratch / "folder.png");
    const auto label = Label("A1B2C3D4E5F6", std::string(24, 'n'), "001");
    // A sound label picture: its row can fail just because a label text is given beside it.
    ASSERT_TRUE(platform::test::WritePng(mScratch / "label.png", platform::QrWriter::Write(label, 300)));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message; // a part of the one error line
    };
    const std::vector<Case> cases{
        {"picture with no code", {"--image", (mScratch / "wall.png").string()}, "kein QR-Code"},
        {"code that is no label", {"--image", (mScratch / "other.png").string()},
            "Kein gültiges Geräte-Label"},
        {"file that is no picture", {"--image", (mScratch / "fake.png").string()}, "nicht lesbar"},
        {"missing file", {"--image", (mScratch / "missing.png").string()}, "nicht lesbar"},
        {"folder", {"--image", (mScratch / "folder.png").string()}, "nicht lesbar"},
        {"picture and a label text too", {"--image", (mScratch / "label.png").string(), label}, "--image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"label"};
        // The command is kept in args[0] so that the same picture arguments can be run first with
        // label and then with add-label.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto shown = Tool(args);
        ExpectOneLineError(shown);
        // The message is checked for label; add-label below merely has to fail in one line.
        EXPECT_NE(shown.mErr.find(c.message), std::string::npos) << shown.mErr;
        args[0] = "add-label";
        ExpectOneLineError(Admin(args, dir));
    }
    EXPECT_TRUE(Admin({"list"}, dir).mOut.empty()) << "no picture may add a device";
}

TEST_F(KwopinToolTest, DataFolderComesFromTheEnvironmentWhenNotGiven)
{
    const auto envDir = mScratch / "from-env";
    // The folder named by KWOPIN_DATA_DIR is used as it is, and init creates it.
    ASSERT_EQ(Tool({"init"}, kPasswords, {{"KWOPIN_DATA_DIR", envDir.string()}}).mExitCode, 0);
    EXPECT_TRUE(StoredValue(envDir, "MZ7CGPasswordList").has_value());

    const auto xdg = mScratch / "xdg-home";
    ASSERT_EQ(Tool({"init"}, kPasswords, {{"XDG_DATA_HOME", xdg.string()}}).mExitCode, 0);
    // XDG_DATA_HOME is shared by many programs, so the store lies in a subfolder kwopin of it.
    EXPECT_TRUE(StoredValue(xdg / "kwopin", "MZ7CGPasswordList").has_value());

    // --data-dir wins over the environment.
    const auto r
        = Tool({"list", "--data-dir", envDir.string()}, kAdmin + "\n", {{"KWOPIN_DATA_DIR", mData.string()}});
    // mData was never initialised in this test, so the listing can succeed only with the folder
    // given by --data-dir.
    EXPECT_EQ(r.mExitCode, 0) << r.mErr;
}

// A damaged file is kept. A reader reports it and leaves it where it is;
// a writer moves it aside and says where it now is, instead of only
// claiming that no password was ever set.
TEST_F(KwopinToolTest, DamagedDatabaseIsReportedAndKeptWithItsNewPlace)
{
    // The folder is made by hand: InitialisedStore would leave a sound database, and this one must
    // be unreadable from the start.
    fs::create_directories(mData);
    const std::string garbage(4096, 'x');
    std::ofstream(mData / "prefs.sqlite", std::ios::binary) << garbage;
    for (const char* command : {"list", "export"}) {
        SCOPED_TRACE(command);
        const auto r = Admin({command}, mData);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find("beschädigt"), std::string::npos) << r.mErr;
        // file_size throws when the file is gone, so this line checks its place as well as its
        // size.
        EXPECT_EQ(fs::file_size(mData / "prefs.sqlite"), garbage.size()) << "a reader must not move it";
    }
    // add-label opens the store for writing and so takes the other path. It moves the file aside
    // but still ends with an error, as the devices in it are not available.
    const auto r = Admin({"add-label"}, mData, Label("A00000000001", std::string(24, 'n'), "001") + "\n");
    ExpectOneLineError(r);
    // The end of the new name is not fixed, so the file is looked for by the beginning of its
    // name.
    std::optional<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(mData)) {
        if (entry.path().filename().string().starts_with("prefs.sqlite.damaged-")) {
            kept = entry.path();
        }
    }
    ASSERT_TRUE(kept) << "the damaged file must be kept";
    EXPECT_EQ(fs::file_size(*kept), garbage.size());
    EXPECT_NE(r.mErr.find("beschädigt"), std::string::npos) << r.mErr;
    // The full path must be in the message; it is what the user needs to find the file again.
    EXPECT_NE(r.mErr.find(kept->string()), std::string::npos) << r.mErr;
}

// With the password list damaged the devices are still there, under the
// old key; a new administrator password would orphan them for good, and
// list or export would then hand out blank devices.
TEST_F(KwopinToolTest, InitRefusesWhileDeviceDataExists)
{
    struct Case {
        const char* what;
        bool damageDeviceList;
    };
    for (const Case& c : {Case{"password list damaged, devices readable", false},
             Case{"password list and device list damaged", true}}) {
        SCOPED_TRACE(c.what);
        // Each row gets a folder of its own, since the first leaves a damaged store behind.
        const auto dir = InitialisedStore(c.damageDeviceList ? "both" : "passwords");
        ASSERT_EQ(Admin({"add-label", Label("A00000000001", std::string(24, 'n'), "001")}, dir).mExitCode, 0);
        // The JSON breaks off inside a string and cannot be parsed. The check for existing
        // passwords therefore finds none to go by, and the device data is what has to stop init.
        StoreRawValue(
            dir, "MZ7CGPasswordList", R"({"mPrefsKey":"MZ7CGPasswordList","mPasswordList":[{"mPass)");
        if (c.damageDeviceList) {
            StoreRawValue(dir, "MZ7CGDeviceList", R"({"mDeviceList":[{"m)");
        }
        // Taken after the damage, so in the second row the broken list itself must be kept as it
        // is.
        const auto devices = StoredValue(dir, "MZ7CGDeviceList");
        const auto r = Tool({"init", "--data-dir", dir.string()}, kPasswords);
        ExpectOneLineError(r);
        // The message must speak of the device data; a refusal for some other reason would not
        // prove the rule.
        EXPECT_NE(r.mErr.find("Gerätedaten"), std::string::npos) << r.mErr;
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), devices);
    }
}

TEST_F(KwopinToolTest, PasswdReencryptsEverythingUnderTheNewPassword)
{
    const auto dir = InitialisedStore();
    for (const auto& label : {Label("A00000000001", "Eins                    ", "001"),
             Label("A00000000002", "Zwei                    ", "002")}) {
        ASSERT_EQ(Admin({"add-label", label}, dir).mExitCode, 0);
    }
    // Kept in clear text as the reference for the end of the test, because the stored form is
    // meant to change.
    const auto listed = Admin({"list"}, dir).mOut;
    // Planted to see that a successful change of password removes this entry.
    StoreRawValue(dir, "SimplifiedPassword", "c3RhbGU=");
    const auto devicesBefore = StoredValue(dir, "MZ7CGDeviceList");
    const auto passwordsBefore = StoredValue(dir, "MZ7CGPasswordList");

    struct Refused {
        const char* what;
        std::string stdinText;
        const char* errorHas;
    };
    // In the first row the new password is valid, so the current one is at fault. The last has
    // 5002 characters with a small letter, a capital and a digit, so it fails on its length and
    // not on the rule.
    const Refused refused[] = {
        {"wrong current password", "Falsch999\nNeu12345\n", "Ungültiges Passwort!"},
        {"new password breaks the rule", kAdmin + "\nneu\n", "Regel"},
        {"new password missing", kAdmin + "\n", "fehlt"},
        {"new password absurdly long", kAdmin + "\n" + std::string(5000, 'a') + "A1\n", "länger als"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto r = Tool(WithDataDir({"passwd"}, dir), c.stdinText);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find(c.errorHas), std::string::npos) << r.mErr;
        // The devices and the passwords must stay together: if one were written and the other not,
        // the records could no longer be read with either password.
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), devicesBefore);
        EXPECT_EQ(StoredValue(dir, "MZ7CGPasswordList"), passwordsBefore);
    }

    const std::string next = "Neu12345";
    const auto changed = Tool(WithDataDir({"passwd"}, dir), kAdmin + "\n" + next + "\n");
    ASSERT_EQ(changed.mExitCode, 0) << changed.mErr;
    EXPECT_NE(StoredValue(dir, "MZ7CGDeviceList"), devicesBefore) << "the records are re-encrypted";
    EXPECT_FALSE(StoredValue(dir, "SimplifiedPassword")) << "the stale simplified password is removed";
    // Admin still sends the old password, which must no longer open the store.
    ExpectOneLineError(Admin({"list"}, dir));
    const auto after = Tool(WithDataDir({"list"}, dir), next + "\n");
    ASSERT_EQ(after.mExitCode, 0) << after.mErr;
    // An identical listing shows that the records were carried over to the new password with their
    // values intact.
    EXPECT_EQ(after.mOut, listed);
}

TEST_F(KwopinToolTest, AbsurdlyLongPasswordsGetTheirOwnMessage)
{
    // The closing "A1" adds a capital and a digit, so the length is the fault left to report.
    const std::string huge = std::string(100000, 'x') + "A1";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string stdinText;
    };
    // The list rows need a store that has passwords. The init rows use mData, which must stay
    // without them.
    const auto dir = InitialisedStore("other");
    const Case cases[] = {
        {"init, administrator password", {"init", "--data-dir", mData.string()}, huge + "\n" + kUser + "\n"},
        {"init, user password", {"init", "--data-dir", mData.string()}, kAdmin + "\n" + huge + "\n"},
        {"list", WithDataDir({"list"}, dir), huge + "\n"},
        {"without a line end", WithDataDir({"list"}, dir), huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Tool(c.args, c.stdinText);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find("länger als 1024 Zeichen"), std::string::npos) << r.mErr;
        // The length is reported in place of the password rule, so the user is not sent looking
        // for a missing digit.
        EXPECT_EQ(r.mErr.find("Regel"), std::string::npos) << r.mErr;
    }
    // Neither init may have stored anything, including the one whose administrator password was
    // good and whose user password was too long.
    EXPECT_FALSE(StoredValue(mData, "MZ7CGPasswordList"));
}

// Arguments are in /proc/PID/cmdline for every local user to read; device
// keys therefore come on stdin.
TEST_F(KwopinToolTest, DeviceKeysCanComeOnStdinInsteadOfTheCommandLine)
{
    const auto dir = InitialisedStore();
    const std::string label = Label("A00000000001", "Halle Nord              ", "  9");
    // The label follows the password on stdin, as the second line.
    const auto added = Admin({"add-label"}, dir, label + "\n");
    ASSERT_EQ(added.mExitCode, 0) << added.mErr;
    // add-label answers with the new device in the same format as a line of list.
    EXPECT_EQ(added.mOut, "9\tA00000000001\tHalle Nord\n");
    EXPECT_EQ(Admin({"list"}, dir).mOut, "9\tA00000000001\tHalle Nord\n");
    // Without an argument and without a second line on stdin there is no label, and the tool must
    // fail rather than add something empty.
    ExpectOneLineError(Admin({"add-label"}, dir));
    ExpectOneLineError(Admin({"add-label"}, dir, "kwomz7-not-a-label\n"));

    // The minute is fixed, since the two runs below could otherwise fall into different minutes
    // and give different codes.
    const std::vector<std::string> code = {"code", "--id", "A1B2C3D4E5F6", "--utc", "2026-12-23T08:15Z"};
    std::vector<std::string> withKey = code;
    withKey.insert(withKey.end(), {"--key", kKey});
    // code opens no store and asks for no password, so the key is the first line here.
    const auto fromStdin = Tool(code, kKey + "\n");
    ASSERT_EQ(fromStdin.mExitCode, 0) << fromStdin.mErr;
    EXPECT_EQ(fromStdin.mOut, Tool(withKey).mOut);
    ExpectOneLineError(Tool(code, "zz\n"));
}

TEST_F(KwopinToolTest, ListPrintsControlCharactersEscaped)
{
    const auto dir = InitialisedStore();
    // ESC [2J clears a terminal, U+009B is the one-character CSI.
    const std::string name = std::string("A\x1b[2JB") + std::string(1, '\0') + "C\tD\\E\xc2\x9b" + "F\x7fG";
    // 16 characters (U+009B is one), padded to the label's 24 with blanks,
    // which the device trims.
    const std::string padded = name + std::string(8, ' ');
    // The label has to come on stdin, as a command line argument cannot contain a zero byte.
    const auto added = Admin({"add-label"}, dir, Label("A00000000001", padded, "001") + "\n");
    ASSERT_EQ(added.mExitCode, 0) << added.mErr;
    const std::string expected = "001\tA00000000001\tA\\x1b[2JB\\x00C\\tD\\\\E\\u009bF\\x7fG\n";
    EXPECT_EQ(added.mOut, expected);
    EXPECT_EQ(Admin({"list"}, dir).mOut, expected);
}

// The whole file used to be read into memory (a FIFO or /dev/zero never
// ends), and a valid list with a huge field was stored and slowed every
// later start.
TEST_F(KwopinToolTest, ImportTakesOnlyBoundedRegularFiles)
{
    const auto dir = InitialisedStore();
    platform::SecretBytes master(32);
    ASSERT_TRUE(Crypt::Init(std::optional<platform::SecretBytes>(std::move(master))));
    // Builds the export in the test process, so its checksum is right and the length of the name
    // is the thing under test. nullopt asks for the list without a selection of ids.
    auto listWithName = [](const std::string& name) {
        DeviceList list;
        list.AddDevice(std::make_shared<Device>(name, "001", "A00000000001", kKey));
        return list.ExportToJson(std::nullopt);
    };
    // The two names differ by one byte around the bound: 256 is still taken, 257 is not.
    const std::string atTheBound = listWithName(std::string(256, 'n'));
    const std::string overTheBound = listWithName(std::string(257, 'n'));
    Crypt::Dispose();

    const fs::path fifo = mScratch / "fifo";
    // Nobody ever writes to this FIFO. An ordinary blocking open for reading would wait for a
    // writer, so the tool has to refuse it without hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = mScratch / "sparse.json";
    std::ofstream(sparse).close();
    // 9 MiB is 9437184 bytes and the bound of 8 MiB is 8388608. Resizing sets the length without
    // writing the data, so the test stays quick.
    fs::resize_file(sparse, 9 * 1024 * 1024);
    const fs::path huge = mScratch / "huge.json";
    std::ofstream(huge) << overTheBound;

    const auto before = StoredValue(dir, "MZ7CGDeviceList");
    struct Case {
        const char* what;
        fs::path file;
        const char* errorHas;
    };
    const Case cases[] = {
        {"a FIFO", fifo, "gewöhnliche Datei"},
        {"a folder", mScratch, "gewöhnliche Datei"},
        {"an endless device", "/dev/zero", "gewöhnliche Datei"},
        {"over 8 MiB", sparse, "zu groß"},
        {"a field over 256 bytes", huge, "länger als 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Admin({"import", c.file.string()}, dir);
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find(c.errorHas), std::string::npos) << r.mErr;
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), before);
    }
    const fs::path bound = mScratch / "bound.json";
    std::ofstream(bound) << atTheBound;
    const auto r = Admin({"import", bound.string()}, dir);
    EXPECT_EQ(r.mExitCode, 0) << r.mErr;
    // The name at the bound goes in as one device, which shows that the refusals above are not
    // caused by the way the list was built.
    EXPECT_EQ(r.mOut, "1\n");
}

// The app wipes a store whose stored time is not before the clock; the
// tool must not go on serving it (export would hand out every key).
TEST_F(KwopinToolTest, CommandsRefuseAStoreWhoseTimeLiesAhead)
{
    const auto dir = InitialisedStore();
    ASSERT_EQ(Admin({"add-label", Label("A00000000001", std::string(24, 'n'), "001")}, dir).mExitCode, 0);
    // The export has to be made before the stored time is moved, as export is refused afterwards.
    const auto exportFile = mScratch / "export.json";
    std::ofstream(exportFile) << Admin({"export"}, dir).mOut;
    // Ticks are 100 ns, so a second has 10000000 of them and 3600 seconds make 36000000000.
    const int64_t anHourAhead = platform::SystemClock().UtcNowTicks() + 36000000000LL;
    StoreRawValue(dir, "TimeWatchdog", std::to_string(anHourAhead));
    const auto devices = StoredValue(dir, "MZ7CGDeviceList");

    const std::vector<std::vector<std::string>> commands
        = {{"list"}, {"export"}, {"add-label", Label("A00000000002", std::string(24, 'n'), "002")},
            {"import", exportFile.string()}, {"passwd"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        // The extra line is the new password passwd asks for. With it the input is complete, and
        // the stored time remains as the reason to refuse.
        const auto r = Admin(command, dir, "Neu12345\n");
        ExpectOneLineError(r);
        EXPECT_NE(r.mErr.find("Uhr"), std::string::npos) << r.mErr;
        EXPECT_EQ(StoredValue(dir, "MZ7CGDeviceList"), devices);
        // A refused command must not write the current time either; that would quietly make the
        // store acceptable to the next command.
        EXPECT_EQ(StoredValue(dir, "TimeWatchdog"), std::to_string(anHourAhead));
    }
}

TEST_F(KwopinToolTest, WrongPasswordCostsASecond)
{
    const auto dir = InitialisedStore();
    // steady_clock does not jump when the system time is set, so the measured span can be relied
    // on.
    const auto start = std::chrono::steady_clock::now();
    ExpectOneLineError(Tool(WithDataDir({"list"}, dir), "Falsch999\n"));
    // There is a lower bound but no upper one: starting the process adds to the span, and a slow
    // machine must not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// A link in the data folder would make the tool chmod, create or write a
// file elsewhere; every command refuses it and names it.
TEST_F(KwopinToolTest, LinksInTheDataFolderAreRefused)
{
    const fs::path foreign = mScratch / "foreign.sqlite";
    {
        // The target is a real SQLite database, so a tool that followed the link would find
        // something it can open and write.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Differs from the 0600 the tool gives its own database, so a chmod through the link would
    // show below.
    chmod(foreign.c_str(), 0644);
    const auto size = fs::file_size(foreign);
    for (const char* entry : {"prefs.sqlite", "kwopin.lock"}) {
        SCOPED_TRACE(entry);
        const auto dir = mScratch / (std::string("linked-") + entry);
        fs::create_directories(dir);
        // The folder already has the permissions of a proper data folder, which leaves the link as
        // what is wrong with it.
        fs::permissions(dir, fs::perms::owner_all);
        fs::create_symlink(foreign, dir / entry);
        // init stands for the commands that write and list for those that read; both must refuse
        // the link to the database as well as the one to the lock file.
        for (const auto& [args, stdinText] : std::vector<std::pair<std::vector<std::string>, std::string>>{
                 {{"init"}, kPasswords}, {{"list"}, kAdmin + "\n"}}) {
            SCOPED_TRACE(args[0]);
            const auto r = Tool(WithDataDir(args, dir), stdinText);
            ExpectOneLineError(r);
            EXPECT_NE(r.mErr.find("symbolischer Link"), std::string::npos) << r.mErr;
            // Size and mode of the target are checked after each run, so a write or a chmod is
            // pinned on the command that did it.
            EXPECT_EQ(fs::file_size(foreign), size);
            struct stat st { };
            ASSERT_EQ(stat(foreign.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0644u);
        }
    }
}

// The app wipes a store whose stored watchdog time is missing; a store the
// tool provisioned must survive the app's first start.
TEST_F(KwopinToolTest, WritesLeaveAWatchdogTimeThatIsNotInTheFuture)
{
    // The time is taken before and after the command, so the stamp must lie between the two
    // whatever time init needs.
    const int64_t before = platform::SystemClock().UtcNowTicks();
    ASSERT_EQ(Tool({"init", "--data-dir", mData.string()}, kPasswords).mExitCode, 0);
    const int64_t after = platform::SystemClock().UtcNowTicks();
    const auto stamp = StoredValue(mData, "TimeWatchdog");
    ASSERT_TRUE(stamp.has_value());
    // The stamp is stored as decimal text and is converted to compare it as a number.
    const int64_t ticks = std::stoll(*stamp);
    EXPECT_GE(ticks, before);
    // The upper bound is the important one: a stamp ahead of the clock would get the store refused
    // by the tool's own commands.
    EXPECT_LE(ticks, after);
}

} // namespace
} // namespace kwo::tool::test
