/*
 * Drives the whole app from its first start to its settings by typing, pressing and stepping
 * frames, then compares page names, label texts and login states. Each test builds its own harness
 * and, unless it is about the first run, seeds passwords and devices before Boot, because the
 * stored data decides which page comes first. The logins build on each other: the administrator
 * password sets up the master cipher, the user password opens the device list, and the settings
 * ask for the administrator password again. Page changes and password checks take several frames,
 * so the tests settle or step between an action and what they expect of it.
 */
#include "AppHarness.h"

#include "platform/base/Clock.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/PasswordListManagerScript.h"
#include "store/SimplifiedLogin.h"
#include "store/SimplifiedLoginSettings.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kwo::test {
namespace {

using platform::InputField;
using platform::Text;

const AppHarness::SeedDevice kMerkur{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"};
// Two hex digits are too short for a usable key. The device is still stored and listed like any
// other; it is the code page that reports the error.
const AppHarness::SeedDevice kBrokenKey{"Löwen Spielothek", "3", "KWO-0815", "12"};

// Boots without seeding, so no password exists and the app has to ask for both in turn. Setting
// them counts as logging in: the list opens without either being typed again.
TEST(AppFlowTest, FirstStartLeadsThroughBothPasswordPagesToTheDeviceList)
{
    AppHarness app;
    app.Boot();
    ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    EXPECT_EQ(app.Header(), "Administrator");
    EXPECT_FALSE(app.IsShown("CancelButton")) << "no way back while no administrator password exists";

    app.SetPasswordOnPage(kAdminPassword);
    ASSERT_EQ(app.CurrentPage(), "ChangeUserPasswordPage");
    EXPECT_EQ(app.Header(), "Benutzer");
    // The administrator password exists by now, but the user password doesn't, so this page can't
    // be left either.
    EXPECT_FALSE(app.IsShown("CancelButton"));

    app.SetPasswordOnPage(kUserPassword);
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_EQ(app.Header(), "Spielgeräte");
    EXPECT_TRUE(app.Main().IsAdminLoggedIn());
    EXPECT_TRUE(app.Main().IsUserLoggedIn());
    // Setting the administrator password must not open the settings along with the session.
    EXPECT_FALSE(app.Main().IsLoggedInSettings());
    EXPECT_TRUE(Crypt::IsInitialized());
    EXPECT_TRUE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::ADMIN));
    EXPECT_TRUE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::USER));
}

TEST(AppFlowTest, ThirdWrongAdministratorPasswordLocksTheFieldForTenSecondsOfTheClock)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    ASSERT_EQ(app.CurrentPage(), "AdminLoginPage");
    EXPECT_EQ(app.Header(), "Anmeldung");

    // The first two failures show the message but leave the field usable; the third one locks it.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        app.LogInOnPage("Falsch2026x");
        EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
        EXPECT_TRUE(app.Get<InputField>("Password")->Interactable());
    }
    app.LogInOnPage("Falsch2026x");
    EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!\n10 Sek. warten");
    EXPECT_FALSE(app.Get<InputField>("Password")->Interactable());

    // The two waits bracket the end of the lock: 9.5 seconds fall short of ten, and 9.5 + 0.6 =
    // 10.1 are past it. The half second left over gives room for time already spent since the lock
    // began.
    app.H().StepSeconds(9.5);
    EXPECT_FALSE(app.Get<InputField>("Password")->Interactable()) << "still within the 10 seconds";
    EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!\n10 Sek. warten");

    app.H().StepSeconds(0.6);
    EXPECT_TRUE(app.Get<InputField>("Password")->Interactable());
    EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
    EXPECT_EQ(app.CurrentPage(), "AdminLoginPage");

    // Once the lock has run out, the right password is accepted as usual.
    app.LogInOnPage(kAdminPassword);
    EXPECT_EQ(app.CurrentPage(), "UserLoginPage");
}

// Three wrong user passwords cost more than the user login. The administrator login ends too and
// the master cipher goes with it, so the stored data stays closed until the administrator password
// is entered again.
TEST(AppFlowTest, ThreeWrongUserPasswordsReturnToTheAdministratorLoginWithoutMasterCipher)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    app.LogInOnPage(kAdminPassword);
    ASSERT_EQ(app.CurrentPage(), "UserLoginPage");
    ASSERT_TRUE(Crypt::IsInitialized());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        app.LogInOnPage("9999");
        EXPECT_EQ(app.CurrentPage(), "UserLoginPage");
        EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
    }
    app.LogInOnPage("9999");
    EXPECT_EQ(app.CurrentPage(), "AdminLoginPage");
    EXPECT_FALSE(Crypt::IsInitialized());
    EXPECT_FALSE(app.Main().IsAdminLoggedIn());
    // It says why in one line, until the user starts typing.
    EXPECT_TRUE(app.IsShown("Error"));
    EXPECT_EQ(app.TextOf("Error"), MainScript::mcUserLoginsUsedUp);
    // A line break would mean the waiting message of the locked field, which has a second line.
    // Here the field isn't locked.
    EXPECT_EQ(app.TextOf("Error").find('\n'), std::string::npos);
    // A single letter with the entry still open, so it is the typing that hides the message and
    // not a new check.
    app.Type("Password", "W", false);
    EXPECT_FALSE(app.IsShown("Error"));
}

// Sends one session to the background three times: with just the logins, with the settings open,
// and with a simplified password stored. The order matters, because the simplified password stays
// stored once it is set and would hide the first result.
TEST(AppFlowTest, GoingToTheBackgroundLogsOutUnlessSettingsAreOpenOrASimplifiedPasswordIsStored)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    app.LogInFully();

    app.H().Background();
    app.H().Foreground();
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "UserLoginPage");
    // Only the user login is lost, so the user password alone leads back to the list.
    EXPECT_TRUE(app.Main().IsAdminLoggedIn());
    EXPECT_FALSE(app.Main().IsUserLoggedIn());

    app.LogInOnPage(kUserPassword);
    app.OpenSettings();
    app.H().Background();
    app.H().Foreground();
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "SettingsPage") << "the settings login keeps the session";

    // Switch the simplified login on, back to the list, and away again.
    app.Press("SimplifiedLoginButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "SimplifiedLoginPage");
    EXPECT_EQ(app.Header(), "Bedienung");
    ASSERT_NO_FATAL_FAILURE(app.ApplySimplifiedLogin(kAdminPassword));
    // Leaving the settings ends the settings login. Otherwise that login would keep the session by
    // itself and the last round would say nothing about the simplified password.
    app.Press("BackButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");

    app.H().Background();
    app.H().Foreground();
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage") << "a stored simplified password keeps the session";
    EXPECT_TRUE(app.Main().IsUserLoggedIn());
}

TEST(AppFlowTest, SimplifiedLoginLogsInByItselfAfterTheSlideIn)
{
    AppHarness app;
    app.Seed();
    // Stored before Boot, so the login page finds it on its first appearance. No administrator
    // password is typed anywhere in this test.
    ASSERT_TRUE(SimplifiedLogin::SetPassword(kAdminPassword));
    app.Boot();
    ASSERT_TRUE(app.StepUntil([&] { return app.CurrentPage() == "UserLoginPage"; }, 30));
    EXPECT_TRUE(app.Main().IsAdminLoggedIn());
    app.Settle();

    // The way back to the administrator page slides in and logs in again.
    for (int i = 0; i < 3; ++i)
        app.LogInOnPage("9999");
    // The administrator page itself isn't asserted, because the automatic login takes the app off
    // it again. The wait covers the slide-in and the key derivation.
    ASSERT_TRUE(app.StepUntil([&] { return app.CurrentPage() == "UserLoginPage"; }, 120));
    app.Settle();
    EXPECT_TRUE(app.Main().IsAdminLoggedIn());
    app.LogInOnPage(kUserPassword);
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
}

// A damaged settings file of the simplified login must not let the app fall
// back to the published passphrase: no login by itself with what is stored
// under it, and the page refuses to store the password anew.
TEST(AppFlowTest, UnusableSimplifiedLoginSettingsSwitchTheSimplifiedLoginOff)
{
    AppHarness app;
    app.Seed();
    ASSERT_TRUE(SimplifiedLogin::SetPassword(kAdminPassword));
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and folder
    // holds the real path afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "kwo-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is loaded. The JSON breaks off inside a string and can't be parsed.
    std::ofstream(std::filesystem::path(folder) / SimplifiedLoginSettings::mcFileName) << R"({"Salt": "BB)";
    ASSERT_FALSE(SimplifiedLoginSettings::LoadInstallation(folder));
    std::filesystem::remove_all(folder);

    app.Boot();
    app.Settle();
    // Something that must not happen can't be polled for. The extra two seconds give an automatic
    // login time to show itself before the page is checked.
    app.H().StepSeconds(2);
    EXPECT_EQ(app.CurrentPage(), "AdminLoginPage");
    EXPECT_FALSE(app.Main().IsAdminLoggedIn());

    app.LogInFully();
    app.OpenSettings();
    app.Press("SimplifiedLoginButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "SimplifiedLoginPage");
    // The toggle stands off although a password was stored at the start, as that password no
    // longer counts.
    EXPECT_FALSE(app.Get<platform::Toggle>("SimplifiedLoginButton")->IsOn());
    app.Get<platform::Toggle>("SimplifiedLoginButton")->SetIsOn(true);
    app.Step(2);
    app.Type("Password", kAdminPassword);
    app.Press("ApplyButton");
    ASSERT_TRUE(app.StepUntil([&] { return app.TextOf("Error") == "Fehlgeschlagen!"; }, 120));
    EXPECT_EQ(app.CurrentPage(), "SimplifiedLoginPage");
    EXPECT_FALSE(SimplifiedLogin::IsPassword());
    // The settings are installed for the whole process and not for one harness, so the defaults
    // are put back for the tests that follow.
    SimplifiedLoginSettings::Install(SimplifiedLoginSettings());
}

TEST(AppFlowTest, ClockTurnedBackWipesEverythingAndStartsTheFirstRunSetUp)
{
    AppHarness app;
    app.Seed({kMerkur});
    app.Boot();
    app.LogInFully();
    // Makes sure there is a device to lose; without one, the empty list further down would prove
    // nothing.
    ASSERT_EQ(DeviceListManagerScript::Instance()->GetDeviceList().size(), 1u);

    // An hour back is far more than the time stepped next: after 61 seconds the clock is still
    // 3539 seconds behind its earlier reading.
    app.H().Clock().SetUtcTicks(app.H().Clock().UtcNowTicks() - 3600 * platform::kTicksPerSecond);
    app.H().StepSeconds(61);
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    EXPECT_TRUE(DeviceListManagerScript::Instance()->GetDeviceList().empty());
    EXPECT_FALSE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::ADMIN));
    EXPECT_FALSE(Crypt::IsInitialized());

    // What is stored is gone too, not only what is loaded.
    EXPECT_TRUE(DeviceListManager().GetDeviceList().empty());
    // New managers read from storage, whereas the script instances above hold what the running app
    // has loaded.
    EXPECT_FALSE(PasswordListManager().PasswordExists(PasswordType::USER));
}

TEST(AppFlowTest, ChangingTheAdministratorPasswordKeepsDevicesReadableAndDropsTheSimplifiedPassword)
{
    AppHarness app;
    // The device with the unusable key is included because a password change has to carry over
    // each record as it is, whether or not its key could give a code.
    app.Seed({kMerkur, kBrokenKey});
    ASSERT_TRUE(SimplifiedLogin::SetPassword(kAdminPassword));
    app.Boot();
    ASSERT_TRUE(app.StepUntil([&] { return app.CurrentPage() == "UserLoginPage"; }, 30));
    app.Settle();
    app.LogInOnPage(kUserPassword);
    app.OpenSettings();

    app.Press("AdminPasswordButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    EXPECT_TRUE(app.IsShown("CancelButton")) << "the password exists, so the page can be left";
    constexpr const char* kNewAdmin = "Neu3rSchluessel";
    app.SetPasswordOnPage(kNewAdmin);
    ASSERT_EQ(app.CurrentPage(), "SettingsPage");
    // The simplified login had stored the old administrator password, which would no longer log
    // in.
    EXPECT_FALSE(SimplifiedLogin::IsPassword());

    // Every device reads as before, also from the saved list under a key
    // derived anew from the new password.
    auto fields = [](const std::vector<std::shared_ptr<Device>>& devices) {
        std::vector<std::string> out;
        for (const auto& d : devices)
            out.push_back(d->DeviceName() + "|" + d->PlaceNr() + "|" + d->DeviceId() + "|" + d->AesKey());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> expected
        = {"Löwen Spielothek|3|KWO-0815|12", "Merkur Disc|12|KWO-4711|00112233445566778899AABBCCDDEEFF"};
    EXPECT_EQ(fields(DeviceListManagerScript::Instance()->GetDeviceList()), expected);
    // Without this the session's cipher would still read the records. After it, the cipher comes
    // from the password check below, so the saved list is shown to match the new password.
    Crypt::Dispose();
    PasswordListManager passwords;
    ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kNewAdmin));
    EXPECT_EQ(fields(DeviceListManager().GetDeviceList()), expected);
}

TEST(AppFlowTest, DeviceRowOpensTheCodeOfTheServiceToolOrFehlerWithoutAUsableKey)
{
    AppHarness app;
    app.Seed({kMerkur, kBrokenKey});
    app.Boot();
    app.LogInFully();

    // The assertions in this lambda leave the lambda alone, not the test. The page check after
    // each call is what stops the test when a row couldn't be opened.
    auto openRow = [&](const std::string& name) {
        auto* list = app.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Rows().size(), 2u);
        for (const auto& row : list->Rows())
            if (row->DeviceName->GetText() == name) {
                row->DeviceButton->Press();
                app.Settle();
                // Returns right after the press, since the list page has been left and the loop
                // must not go on over its rows.
                return;
            }
        FAIL() << "no row " << name;
    };

    openRow(kMerkur.name);
    ASSERT_EQ(app.CurrentPage(), "CodeInfoPage");
    EXPECT_EQ(app.Header(), "PIN-CODE");
    EXPECT_EQ(app.Get<InputField>("DeviceName")->GetText(), kMerkur.name);
    EXPECT_EQ(app.Get<InputField>("PlaceNr")->GetText(), kMerkur.placeNr);
    // The code depends on the time, so the expected one is worked out from the same test clock
    // that the app runs on, using the seeded id and key and not the app's own result.
    const std::string toolCode = ToolCode(kMerkur.id, kMerkur.key, app.H().Clock().UtcNowTicks());
    ASSERT_EQ(toolCode.size(), 4u) << toolCode;
    EXPECT_EQ(app.TextOf("Code"), "Code " + toolCode);

    app.Press("BackButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    openRow(kBrokenKey.name);
    ASSERT_EQ(app.CurrentPage(), "CodeInfoPage");
    // The key "12" gives no code, and the word stands alone, without the "Code " in front.
    EXPECT_EQ(app.TextOf("Code"), "Fehler!");
}

TEST(AppFlowTest, SettingsBackButtonEndsTheSettingsLogin)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    app.LogInFully();
    app.OpenSettings();
    EXPECT_EQ(app.Header(), "Einstellungen");
    EXPECT_TRUE(app.Main().IsLoggedInSettings());

    app.Press("BackButton");
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_FALSE(app.Main().IsLoggedInSettings());
    EXPECT_EQ(app.Switcher().HistoryList().size(), 3u) << "the settings page is removed from the history";

    // Coming back needs the administrator password again.
    app.Press("SettingsButton");
    EXPECT_TRUE(app.IsShown("AdminPasswordPanel"));
    // The panel opens on top of the list, so the page name stays the same until the password has
    // been accepted.
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
}

// Pixels of the drawn frame inside the label's rectangle that stand out
// from the page background (its letters).
int InkPixels(AppHarness& app, platform::Renderer2D& renderer, platform::Text& label)
{
    const auto corners = label.Rect()->GetWorldCorners();
    auto* canvas = app.Scene().Canvas->GetComponent<platform::Canvas>();
    // Corners 0 and 2 lie opposite each other, so the two points span the whole label. They are
    // turned into screen pixels because the drawn frame is read in pixels.
    const platform::Vector2 lo = canvas->CanvasToScreen(corners[0]);
    const platform::Vector2 hi = canvas->CanvasToScreen(corners[2]);
    const platform::Color32 bg = platform::Color32::From(theme::kBackground);
    int ink = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
            // The renderer counts rows from the top, the screen from the bottom.
            const auto px = renderer.ReadPixel(x, renderer.Height() - 1 - y);
            // Adds up the differences of the three colour channels. A pixel that is off by 40 in
            // each comes to 120 and doesn't count yet; 41, 40 and 40 do. Positions that give no
            // pixel are skipped.
            if (px && std::abs(px->r - bg.r) + std::abs(px->g - bg.g) + std::abs(px->b - bg.b) > 120)
                ++ink;
        }
    return ink;
}

// Follows the login frame by frame. The derivation blocks the thread, so the message has to be in
// a drawn frame before it starts, or the user would look at an unchanged page meanwhile.
TEST(AppFlowTest, PleaseWaitIsDrawnBeforeTheKeyDerivationStarts)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    // Attached before anything is typed, so the frames stepped below are drawn and their pixels
    // can be read.
    platform::Renderer2D& renderer = app.AttachRenderer();
    // The entry is left open here, so that the Return key ends it in a frame the test knows.
    app.Type("Password", kAdminPassword, false);

    // The frame in which the edit ends.
    app.H().Input().PostKey(platform::Key::Return, true);
    app.Step();
    app.H().Input().PostKey(platform::Key::Return, false);
    auto* error = app.Get<Text>("Error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(error->GetText(), "Bitte warten!");
    EXPECT_GT(InkPixels(app, renderer, *error), 50) << "the message is in the drawn frame";
    EXPECT_FALSE(app.Get<InputField>("Password")->Interactable());
    EXPECT_FALSE(Crypt::IsInitialized()) << "no key derived yet";
    EXPECT_FALSE(app.Main().IsAdminLoggedIn());

    // The next frame is drawn too before the check blocks the thread.
    app.Step();
    EXPECT_FALSE(app.Main().IsAdminLoggedIn());
    EXPECT_GT(InkPixels(app, renderer, *error), 50);
    // The third step since Return went down runs the whole check, so the login is complete when it
    // comes back.
    app.Step();
    EXPECT_TRUE(app.Main().IsAdminLoggedIn());
}

TEST(AppFlowTest, HeaderArrowAppearsWithThePageOwnWayBackAndTakesIt)
{
    AppHarness app;
    app.Boot();
    auto arrowShown = [&] { return app.H().IsActive(main_scene::kHeaderBack); };
    ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    EXPECT_FALSE(arrowShown()) << "no way back on the first-run page";
    app.SetPasswordOnPage(kAdminPassword);
    app.SetPasswordOnPage(kUserPassword);
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_FALSE(arrowShown()) << "the list is left by logging out, not by going back";

    app.Press("SettingsButton");
    // The arrow follows the page's own button in a frame step, so one step is needed after opening
    // the panel before it is looked at.
    app.Step();
    EXPECT_TRUE(arrowShown()) << "the panel's cancel button";
    ASSERT_TRUE(platform::Click(app.H(), main_scene::kHeaderBack));
    app.Step();
    // Pressing the arrow has the same effect as the panel's own cancel button: the panel closes
    // and the list stays.
    EXPECT_FALSE(app.IsShown("AdminPasswordPanel"));

    app.OpenSettings();
    EXPECT_TRUE(arrowShown());
    // The phone's back key does what the arrow does: here the settings logout.
    app.H().PressBack();
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_FALSE(app.Main().IsLoggedInSettings());
}

// Turns the phone once with a page already in place and then opens another, because a resting page
// and one that slides in get their positions in different ways.
TEST(AppFlowTest, TurningThePhoneKeepsTheCurrentPageInPlaceAndUsable)
{
    AppHarness app;
    app.Seed({kMerkur});
    app.Boot();
    app.LogInFully();
    ASSERT_TRUE(app.H().Rotate());
    app.Settle();
    // Compared with exactly zero: a page at rest must have no offset left over from the other
    // screen width.
    EXPECT_EQ(app.CurrentClone()->GetTransform().LocalPosition().x, 0.f);
    // A page that slides in after the turn comes from beyond the wider edge
    // and ends in place.
    app.OpenSettings();
    EXPECT_EQ(app.CurrentClone()->GetTransform().LocalPosition().x, 0.f);
    EXPECT_GT(app.Switcher().HiddenPagePosition.x, 1920.f);
    // Sliding back has to work after the turn as well, not just sliding in.
    app.Press("BackButton");
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
}

} // namespace
} // namespace kwo::test
