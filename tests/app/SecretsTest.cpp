/*
 * Plays a whole app session through AppHarness with known passwords and device keys, then searches
 * what it left behind for those strings in plain text. Three places are searched: the data folder
 * while the app still lives, the captured stderr, and the temporary folder after the app is gone.
 * The helpers return their findings as text, so an empty string means nothing was found. TMPDIR
 * has to be set before the harness is built, and the capture stopped before its file is read.
 */
#include "AppHarness.h"

#include "platform/prefs/PrefsStore.h"
#include "session/DeviceListManagerScript.h"
#include "store/SimplifiedLogin.h"
#include "util/DebugScript.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kwo::test {
namespace {

namespace fs = std::filesystem;

// Known secrets of the scripted session. None uses a Base64 or decimal-only
// alphabet, so an encrypted or numeric stored form cannot contain one by chance.
constexpr const char* kAdmin = "Geh31m!Werkstatt";
constexpr const char* kNewAdmin = "N3u#Werkstatt";
constexpr const char* kUser = "xQ9#wT";
const AppHarness::SeedDevice kKnownDevices[] = {
    {"Merkur Disc", "1", "KWO-7001", "C0FFEE00112233445566778899ABCDEF"},
    {"Löwen Spielothek", "2", "KWO-7002", "DEADBEEF0123456789ABCDEF01234567"},
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lambda takes unsigned char because tolower does not accept the negative values a plain char
// can hold.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<std::string> Secrets()
{
    std::vector<std::string> out = {kAdmin, kNewAdmin, kUser};
    for (const auto& d : kKnownDevices) {
        // The search is case-sensitive, so each key is listed twice: "C0FFEE..." as entered and
        // "c0ffee..." in case some code prints hex digits in lower case.
        out.push_back(d.key);
        out.push_back(Lower(d.key));
    }
    return out;
}

// Names every secret found in the text.
std::string Leaks(const std::string& text, const std::string& where)
{
    std::string found;
    for (const auto& secret : Secrets())
        if (text.find(secret) != std::string::npos)
            found += where + " holds \"" + secret + "\"\n";
    return found;
}

// Reads each regular file whole, in subfolders too, and puts its path in front of each finding, so
// a failure says which file holds which secret.
std::string LeaksInTree(const fs::path& root)
{
    std::string found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            found += Leaks(ReadAll(it->path()), it->path().string());
    return found;
}

// Sends everything written to stderr (the platform log included) to a file
// while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const fs::path& file)
        : mFile(file)
    {
        // Text still buffered belongs to the old target and has to leave before descriptor 2 is
        // redirected.
        std::fflush(stderr);
        mSaved = ::dup(2);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { Stop(); }
    // Runs twice in the test, once by hand and once from the destructor; mSaved at -1 turns the
    // second call into a no-op.
    void Stop()
    {
        if (mSaved < 0)
            return;
        // Flushed while descriptor 2 still points at the file, otherwise the last buffered text
        // would miss the capture.
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
        mSaved = -1;
    }
    std::string Text() const { return ReadAll(mFile); }

private:
    fs::path mFile;
    int mSaved = -1;
};

TEST(SecretsTest, AWholeSessionLeavesNoPasswordOrKeyInLogsFilesOrTemporaryFiles)
{
    // Every temporary file of this process, the harness's data folder
    // included, goes to a folder of this test.
    char pattern[] = "/tmp/kwopin-secrets-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    // Lies beside tmp, not inside it, so a secret on stderr is not reported a second time by the
    // search of tmp.
    const fs::path captureDir = tmp.string() + "-stderr";
    fs::create_directories(captureDir);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    DebugScript::DebugEnabledFlag = true;

    std::string dataFolderLeaks;
    std::string stderrText;
    std::string storedList;
    {
        StderrCapture capture(captureDir / "stderr.txt");
        {
            AppHarness app;
            // Proves that the harness took up TMPDIR; otherwise the search of tmp at the end would
            // look in the wrong place.
            ASSERT_EQ(fs::path(app.H().DataFolder()).parent_path(), tmp);
            app.Boot();

            // First run: both passwords typed on their pages.
            ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
            app.SetPasswordOnPage(kAdmin);
            app.SetPasswordOnPage(kUser);
            ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
            for (const auto& d : kKnownDevices)
                DeviceListManagerScript::Instance()->AddDevice(
                    std::make_shared<Device>(d.name, d.placeNr, d.id, d.key));

            // Out and in again, a wrong try, a trip to the background.
            app.Press("LogoutButton");
            app.Settle();
            app.LogInOnPage("wR0ng#pw");
            app.LogInOnPage(kUser);
            ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
            app.H().Background();
            app.H().Foreground();
            app.Settle();
            app.LogInOnPage(kUser);

            // Settings: a new administrator password, then the simplified login.
            app.OpenSettings(kAdmin);
            app.Press("AdminPasswordButton");
            app.Settle();
            // From here on kNewAdmin is the administrator password, which is why the simplified
            // login below is given that one.
            app.SetPasswordOnPage(kNewAdmin);
            ASSERT_EQ(app.CurrentPage(), "SettingsPage");
            app.Press("SimplifiedLoginButton");
            app.Settle();
            // A fatal failure inside a helper only leaves the helper; this macro ends the test as
            // well.
            ASSERT_NO_FATAL_FAILURE(app.ApplySimplifiedLogin(kNewAdmin));
            app.Press("BackButton");
            app.Settle();
            ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
            ASSERT_EQ(DeviceListManagerScript::Instance()->GetDeviceList().size(), 2u);

            ASSERT_TRUE(platform::Prefs::Save());
            // Only encrypted forms are stored, but they are stored.
            storedList = platform::Prefs::GetString(DeviceListManager::mcDeviceListId + "DeviceList");
            dataFolderLeaks = LeaksInTree(app.H().DataFolder());
            EXPECT_TRUE(fs::exists(fs::path(app.H().DataFolder()) / platform::PrefsStore::kFileName));
        }
        // The app is already destroyed here, so output from its shutdown is part of the captured
        // text too.
        capture.Stop();
        stderrText = capture.Text();
    }

    // Keeps the leak checks meaningful: a session that stored nothing would pass them without
    // proving anything.
    EXPECT_NE(storedList.find("mDeviceList"), std::string::npos) << "the device list was saved";
    EXPECT_EQ(dataFolderLeaks, "");
    EXPECT_EQ(Leaks(stderrText, "stderr"), "");
    EXPECT_EQ(LeaksInTree(tmp), "") << "temporary files";

    ::unsetenv("TMPDIR");
    fs::remove_all(tmp);
    fs::remove_all(captureDir);
}

} // namespace
} // namespace kwo::test
