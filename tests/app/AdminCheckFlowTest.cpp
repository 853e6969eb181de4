// What a wrong administrator password inside a logged-in session may and
// may not change: the session keeps its master cipher, and an
// administrator password change only ever re-keys from that cipher.
#include "AppHarness.h"

#include "screens/account/ChangePasswordPageScript.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "store/SimplifiedLogin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

using platform::InputField;

const AppHarness::SeedDevice kMerkurDisc{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"};
const AppHarness::SeedDevice kLoewen{"Löwen Spielothek", "3", "KWO-0815", "FFEEDDCCBBAA99887766554433221100"};
// Written in the form and sorted order that Fields produces, so the lists compare directly
// although the tests seed Merkur Disc first.
const std::vector<std::string> kExpected = {"Löwen Spielothek|3|KWO-0815|FFEEDDCCBBAA99887766554433221100",
    "Merkur Disc|12|KWO-4711|00112233445566778899AABBCCDDEEFF"};
constexpr const char* kWrongAdmin = "Falsch1Passwort";
constexpr const char* kNewAdmin = "Neu3rSchluessel";

std::vector<std::string> Fields(const std::vector<std::shared_ptr<Device>>& devices)
{
    // Joining all four fields lets one comparison notice a changed or unreadable name, place, id
    // or key; sorting makes the result independent of the list's own order.
    std::vector<std::string> out;
    for (const auto& d : devices)
        out.push_back(d->DeviceName() + "|" + d->PlaceNr() + "|" + d->DeviceId() + "|" + d->AesKey());
    std::sort(out.begin(), out.end());
    return out;
}

// From the settings page: "Bedienung", the toggle on, a wrong administrator
// password, then "Abbrechen" back to the settings page.
void WrongPasswordOnSimplifiedLoginPage(AppHarness& app)
{
    app.Press("SimplifiedLoginButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "SimplifiedLoginPage");
    app.Get<platform::Toggle>("SimplifiedLoginButton")->SetIsOn(true);
    app.Step(2);
    app.Type("Password", kWrongAdmin);
    app.Press("ApplyButton");
    // A failed ASSERT leaves only this helper, not the test that called it, which is why the
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(app.StepUntil([&] { return app.TextOf("Error") == "Ungültiges Passwort!"; }, 60));
    app.Press("CancelButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "SettingsPage");
}

// From the device list: the settings panel, a wrong administrator password,
// then the panel's "Abbrechen".
void WrongPasswordOnSettingsPanel(AppHarness& app)
{
    app.Press("SettingsButton");
    ASSERT_TRUE(app.IsShown("AdminPasswordPanel"));
    app.Type("Password", kWrongAdmin);
    // The panel waits 0.3 s before it checks the password, so 0.5 s carries the test past that
    // wait before it polls for the message.
    app.H().StepSeconds(0.5);
    ASSERT_TRUE(app.StepUntil([&] { return app.TextOf("Error") == "Ungültiges Passwort!"; }, 60));
    app.Press("CancelButton");
    app.Settle();
    // The panel lies on the device list page, so the page name alone would not show that it has
    // closed; both are checked.
    ASSERT_FALSE(app.IsShown("AdminPasswordPanel"));
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
}

// The device list shows both names and each device opens with its fields
// and a code; the user login still takes the right password after going
// to the background.
void SessionStillWorks(AppHarness& app)
{
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_EQ(app.RowNames(), (std::vector<std::string>{kLoewen.name, kMerkurDisc.name}));
    // The rows show only names; this compares places, ids and keys too, so a record that no longer
    // reads back correctly is noticed even if its row looks right.
    EXPECT_EQ(Fields(DeviceListManagerScript::Instance()->GetDeviceList()), kExpected);

    auto* list = app.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->Rows().empty());
    list->Rows().front()->DeviceButton->Press();
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "CodeInfoPage");
    EXPECT_FALSE(app.Get<InputField>("DeviceName")->GetText().empty());
    const std::string code = app.TextOf("Code");
    // "Code " is 5 characters, which leaves 4 for the code itself: 5 + 4 = 9. The value depends on
    // the clock and is not compared here.
    EXPECT_TRUE(code.size() == 9 && code.rfind("Code ", 0) == 0) << code;
    app.Press("BackButton");
    app.Settle();

    // Coming back from the background asks for the user password again, which tests the stored
    // user verifier against the cipher the session still holds.
    app.H().Background();
    app.H().Foreground();
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "UserLoginPage");
    app.LogInOnPage(kUserPassword);
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage") << "the right user password is taken";
    // The right password must also leave no failed attempt behind, as the count would otherwise
    // carry a wrong refusal that the page alone might not show.
    EXPECT_EQ(app.Main().UserPasswordFailedCount(), 0);
}

TEST(AdminCheckFlowTest, WrongAdministratorPasswordWhileLoggedInKeepsNamesCodesAndTheUserLogin)
{
    struct Case {
        const char* where;
        int counted; // the simplified-login page checks without the controller
        std::function<void(AppHarness&)> fail;
    };
    const Case cases[] = {
        {"settings panel", 1, [](AppHarness& app) { WrongPasswordOnSettingsPanel(app); }},
        {"simplified-login page", 0,
            [](AppHarness& app) {
                // The settings are opened with the right administrator password, so this adds no
                // failure and the expected count of 0 concerns the wrong entry alone.
                app.OpenSettings();
                WrongPasswordOnSimplifiedLoginPage(app);
                app.Press("BackButton");
                app.Settle();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // A harness per case gives each its own store, cipher and failure count, so the 1 expected
        // for the panel cannot leak into the 0 expected for the page.
        AppHarness app;
        app.Seed({kMerkurDisc, kLoewen});
        app.Boot();
        app.LogInFully();
        // Taken after the full login and compared by address, so the check below is about the
        // cipher object itself and not just about whether some cipher exists.
        const AesManager* cipher = Crypt::MasterCipher();
        ASSERT_NO_FATAL_FAILURE(c.fail(app));
        EXPECT_EQ(Crypt::MasterCipher(), cipher) << "the session keeps its cipher";
        EXPECT_EQ(app.Main().AdminPasswordFailedCount(), c.counted);
        SessionStillWorks(app);
    }
}

TEST(AdminCheckFlowTest, AdministratorPasswordChangeAfterAWrongCheckReKeysEverything)
{
    AppHarness app;
    app.Seed({kMerkurDisc, kLoewen});
    app.Boot();
    app.LogInFully();
    app.OpenSettings();
    // The wrong check has to come before the change: the test is about whether a failed password
    // leaves something behind that the re-keying would then pick up.
    ASSERT_NO_FATAL_FAILURE(WrongPasswordOnSimplifiedLoginPage(app));

    app.Press("AdminPasswordButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    app.SetPasswordOnPage(kNewAdmin);
    ASSERT_EQ(app.CurrentPage(), "SettingsPage");
    app.Press("BackButton");
    app.Settle();
    // Checked before the cipher is disposed, so this covers the running session after the change;
    // the block below covers a fresh start from the store.
    SessionStillWorks(app);

    // What the next start finds: the new password opens every record and
    // the user verifier; the old one opens nothing.
    Crypt::Dispose();
    PasswordListManager passwords;
    EXPECT_FALSE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdminPassword));
    // With the cipher disposed, the new administrator password has to match before the user
    // verifier and the records can be opened, so a failure here ends the test instead of causing
    // misleading ones below.
    ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kNewAdmin));
    EXPECT_TRUE(passwords.GetPassword(PasswordType::USER)->IsEqual(kUserPassword));
    EXPECT_EQ(Fields(DeviceListManager().GetDeviceList()), kExpected);
}

TEST(AdminCheckFlowTest, AdministratorPasswordChangeWithoutTheSessionCipherIsRefused)
{
    struct Case {
        const char* what;
        std::function<void()> loseCipher;
    };
    const Case cases[] = {
        {"no cipher", [] { Crypt::Dispose(); }},
        {"a cipher of another key",
            [] {
                platform::SecretBytes other(32);
                // One set byte is enough to tell this key from the session's; the case needs a
                // cipher that is present but wrong, unlike the one before it.
                other.data()[0] = 0x5a;
                ASSERT_TRUE(Crypt::Init(std::move(other)));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness app;
        app.Seed({kMerkurDisc, kLoewen});
        app.Boot();
        app.LogInFully();
        app.OpenSettings();
        // Both stored texts are captured while the session is still intact and compared raw later,
        // so a partial write by the refused change shows up even if the data could still be read.
        const std::string storedPasswords = platform::Prefs::GetString("MZ7CGPasswordList", "");
        const std::string storedDevices = platform::Prefs::GetString("MZ7CGDeviceList", "");
        // The cipher is lost only after login and the settings panel, which need it in working
        // order; the change page is then the first to meet the loss.
        ASSERT_NO_FATAL_FAILURE(c.loseCipher());

        app.Press("AdminPasswordButton");
        app.Settle();
        ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
        // Without Enter, since Enter in the repetition would apply at once. SetPasswordOnPage does
        // not fit here: it waits for the page to go away, and a refused change must stay on it.
        app.Type("NewPassword", kNewAdmin, false);
        app.Type("RepeatPassword", kNewAdmin, false);
        app.Step(2);
        app.Press("ApplyButton");
        // The page's message sits under the repetition.
        auto* page = app.CurrentClone()->GetComponent<ChangePasswordPageScript>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(
            app.StepUntil([&] { return page->Error->GetText() == "Passwortänderung fehlgeschlagen!"; }, 60))
            << page->Error->GetText();
        EXPECT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
        EXPECT_EQ(platform::Prefs::GetString("MZ7CGPasswordList", ""), storedPasswords);
        EXPECT_EQ(platform::Prefs::GetString("MZ7CGDeviceList", ""), storedDevices);

        // The second case still has the foreign cipher installed; dropping it makes the managers
        // below start as after a restart.
        Crypt::Dispose();
        PasswordListManager passwords;
        // The refused password is tried first and must open nothing; then the old one must match
        // and still unlock the user verifier and both devices.
        EXPECT_FALSE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kNewAdmin));
        ASSERT_TRUE(passwords.GetPassword(PasswordType::ADMIN)->IsEqual(kAdminPassword));
        EXPECT_TRUE(passwords.GetPassword(PasswordType::USER)->IsEqual(kUserPassword));
        EXPECT_EQ(Fields(DeviceListManager().GetDeviceList()), kExpected);
    }
}

} // namespace
} // namespace kwo::test
