// The settings hub with its version display, and the simplified-login page
// in its three situations.
#include "screens/ScreenScene.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "screens/account/AdminPasswordPanelScript.h"
#include "screens/account/SettingsPageScript.h"
#include "screens/account/SimplifiedLoginPageScript.h"
#include "screens/account/UserLoginPageScript.h"
#include "screens/account/VersionDisplayScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"

namespace kwo::screens_test {
namespace {

class SettingsPagesTest : public ::testing::Test {
protected:
    void Boot(SceneOptions options = {})
    {
        mScene = std::make_unique<ScreenScene>(std::move(options));
        mScene->Settle();
    }
    // Finds the script of the opened page, so the settings page has to be open before this is
    // called.
    SettingsPageScript* Settings() { return mScene->PageScript<SettingsPageScript>(mScene->mSettings); }
    SimplifiedLoginPageScript* Simplified()
    {
        return mScene->PageScript<SimplifiedLoginPageScript>(mScene->mSimplified);
    }
    std::string Message(const SimplifiedLoginPageScript& page)
    {
        // Gives "" for a hidden label, so one comparison covers both the text and its visibility.
        return IsShown(page.Error) ? page.Error->GetText() : std::string();
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(SettingsPagesTest, ButtonsOpenTheirPagesAndOnlyBuiltPagesHaveOne)
{
    Boot();
    mScene->Open(mScene->mSettings);
    EXPECT_EQ(mScene->Header(), "Einstellungen");
    // The settings hub keeps the screen awake; the device list gives control back to the system
    // setting, as a later test checks.
    EXPECT_EQ(platform::Screen::SleepTimeoutSetting(), platform::SleepTimeout::NeverSleep);
    EXPECT_TRUE(mScene->Screenshot("SettingsPage"));
    SettingsPageScript* settings = Settings();

    struct Case {
        // A pointer to member names the button without needing a page, so the table can be written
        // before it is applied to the script in the loop.
        platform::Ref<platform::Button> SettingsPageScript::*button;
        const char* caption;
        const char* page;
        const char* header;
    };
    const Case cases[] = {
        {&SettingsPageScript::EditDevicesButton, "Geräteliste bearbeiten", "EditDeviceListPage",
            "Bearbeiten"},
        {&SettingsPageScript::AdminPasswordButton, "Administrator-Passwort ändern", "ChangeAdminPasswordPage",
            "Administrator"},
        {&SettingsPageScript::UserPasswordButton, "Benutzer-Passwort ändern", "ChangeUserPasswordPage",
            "Benutzer"},
        {&SettingsPageScript::SimplifiedLoginButton, "Bedienung", "SimplifiedLoginPage", "Bedienung"},
        {&SettingsPageScript::SendDevicesButton, "Geräteliste senden", "SendDeviceListPage", "Senden"},
        {&SettingsPageScript::ReceiveDevicesButton, "Geräteliste empfangen", "QRCodeReceiveDataPage",
            "Empfangen"},
        {&SettingsPageScript::InitPINDisplayButton, "PIN-Anzeige einrichten", "BTSendDevicePage",
            "PIN-Display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto& button = settings->*c.button;
        // A button that was not connected in the scene fails here by name, before it is
        // dereferenced.
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetGameObject().Find("Text")->GetComponent<platform::Text>()->GetText(), c.caption);
        button->Press();
        mScene->Settle();
        EXPECT_EQ(mScene->CurrentName(), c.page);
        EXPECT_EQ(mScene->Header(), c.header);
        (void)mScene->Switcher().BackAndRemove();
        mScene->Settle();
        // The next row presses a button of this same hub through the pointer taken before the
        // loop, so going on from another page would be pointless.
        ASSERT_EQ(mScene->CurrentName(), "SettingsPage");
        EXPECT_EQ(mScene->Header(), "Einstellungen");
    }
}

TEST_F(SettingsPagesTest, OnATurnedPhoneTheHubScrollsToItsLastButton)
{
    SceneOptions options;
    options.screenWidth = 1920;
    options.screenHeight = 1080;
    Boot(std::move(options));
    mScene->Open(mScene->mSettings);
    SettingsPageScript* settings = Settings();
    auto* scroll = settings->GetGameObject().GetComponentInChildren<platform::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // If all buttons fitted, there would be nothing to scroll and the rest of the test would prove
    // nothing.
    ASSERT_GT(scroll->HiddenHeight(), 0.f) << "the buttons do not fit a landscape screen";
    const auto bar = settings->GetGameObject().Find("Buttons");
    // Corner 1 is the top left one, so this is the upper edge of the bar; bottomOf reads corner 0
    // for the lower edge of a button.
    const float barTop = bar->GetComponent<platform::RectTransform>()->GetWorldCorners()[1].y;
    const auto bottomOf = [](const platform::Button& b) {
        return b.GetGameObject().GetComponent<platform::RectTransform>()->GetWorldCorners()[0].y;
    };
    const platform::Button& last = *settings->SimplifiedLoginButton;
    // 0 is the lower end of the content and 1 the upper.
    scroll->SetVerticalNormalizedPosition(0.f);
    mScene->Step(2);
    platform::Canvas::ForceUpdateCanvases();
    EXPECT_GE(bottomOf(last), barTop - 0.5f) << "scrolled down, the last button clears the button bar";
    // A tap has to reach the button at its place on the screen, whereas Press would succeed even
    // with the button hidden behind the bar.
    mScene->TapOn(last.GetGameObject());
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "SimplifiedLoginPage");
}

TEST_F(SettingsPagesTest, BackButtonEndsTheSettingsLoginAndTheListLetsTheScreenSleep)
{
    Boot();
    // The three logins are made on the controller without typing, in the order the user meets
    // them. Each one changes the page, so the scene settles before the next.
    ASSERT_EQ(mScene->Main().AdminLogin(kAdminPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->Main().UserLogin(kUserPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->Main().SettingsLogin(kAdminPassword), LoginResultType::SUCCEEDED);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "SettingsPage");
    EXPECT_EQ(platform::Screen::SleepTimeoutSetting(), platform::SleepTimeout::NeverSleep);

    Settings()->BackButton->Press();
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    // Leaving the settings ends just that login; the user stays logged in and returns to the list.
    EXPECT_FALSE(mScene->Main().IsLoggedInSettings());
    EXPECT_TRUE(mScene->Main().IsUserLoggedIn());
    EXPECT_EQ(platform::Screen::SleepTimeoutSetting(), platform::SleepTimeout::SystemSetting);
    EXPECT_FALSE(mScene->Switcher().GetPageClone(mScene->mSettings))
        << "the way back into the settings is the panel";
}

TEST_F(SettingsPagesTest, VersionShowsForTwentySecondsAndASecondRequestHidesIt)
{
    struct Case {
        const char* label;
        // Times count from the opening of the page, not from the previous request, and must ascend
        // because the loop steps by their differences.
        std::vector<double> requestsAt; // seconds after the page opened
        double checkAt;
        bool shown;
    };
    // A request at 1.0 shows the version until 21.0, so it is visible at 20.0 and gone at 21.5.
    // With requests at 1.0 and 6.0, a second period would last until 26.0, which the check at 24.0
    // rules out. The third request at 8.0 holds until 28.0; the check at 27.0 also shows that the
    // first request's end at 21.0 no longer hides it.
    const Case cases[] = {
        {"not asked for", {}, 1.0, false},
        {"one request, within the 20 s", {1.0}, 20.0, true},
        {"one request, after the 20 s", {1.0}, 21.5, false},
        {"second request 5 s later hides it", {1.0, 6.0}, 6.5, false},
        {"and starts no second 20 s", {1.0, 6.0}, 24.0, false},
        {"third request shows it again", {1.0, 6.0, 8.0}, 27.0, true},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row opens the page anew and removes it at the end, so no running period is carried
        // over.
        mScene->Open(mScene->mSettings);
        auto* display = mScene->PageScript<VersionDisplayScript>(mScene->mSettings);
        ASSERT_NE(display, nullptr);
        double now = 0.0;
        for (double at : c.requestsAt) {
            // Steps only the time still missing: for requests at 1.0 and 6.0 with a check at 6.5
            // the steps are 1.0, 5.0 and 0.5 seconds.
            mScene->H().StepSeconds(at - now, 0.1f);
            now = at;
            display->VisibleButton->Press();
        }
        mScene->H().StepSeconds(c.checkAt - now, 0.1f);
        EXPECT_EQ(display->IsVersionShown(), c.shown);
        // The text is compared in every row, so it has to be set even while the version is hidden.
        EXPECT_EQ(display->Version->GetText(), AppVersionText());
        if (c.shown) {
            EXPECT_TRUE(mScene->Screenshot("SettingsPage-version"));
        }
        (void)mScene->Switcher().BackAndRemove();
        mScene->Settle();
    }
}

TEST_F(SettingsPagesTest, SimplifiedLoginPageWithAStoredPasswordOnlyRemovesIt)
{
    SceneOptions options;
    options.simplifiedPassword = kAdminPassword;
    Boot(std::move(options));
    // Gives the automatic login with the stored password its frames, so the simplified page is
    // later opened from the user login.
    mScene->Step(6);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "UserLoginPage");

    struct Case {
        const char* label;
        bool toggleOn;
        bool storedAfter;
    };
    // The order of the rows matters: the first has to leave the password stored, because the
    // second starts with the toggle on and removes it.
    for (const Case& c : {Case{"toggle left on: nothing changes", true, true},
             Case{"toggle off: removed without typing", false, false}}) {
        SCOPED_TRACE(c.label);
        mScene->Open(mScene->mSimplified);
        SimplifiedLoginPageScript* page = Simplified();
        EXPECT_EQ(mScene->Header(), "Bedienung");
        EXPECT_TRUE(page->SimplifiedLoginButton->IsOn());
        mScene->Step(1);
        EXPECT_FALSE(page->Password->Interactable()) << "a kept password cannot be edited";
        page->SimplifiedLoginButton->SetIsOn(c.toggleOn);
        mScene->Step(1);
        // Switching the toggle off does not open the field either, as removing the password
        // requires no typing.
        EXPECT_FALSE(page->Password->Interactable());
        page->ApplyButton->Press();
        // No frames are stepped for a check, since neither row has a password to verify.
        mScene->Settle();
        EXPECT_EQ(mScene->CurrentName(), "UserLoginPage");
        EXPECT_EQ(SimplifiedLogin::IsPassword(), c.storedAfter);
    }
}

TEST_F(SettingsPagesTest, SimplifiedLoginStoresOnlyTheAdministratorPasswordAsTyped)
{
    Boot();
    mScene->Open(mScene->mSimplified);
    SimplifiedLoginPageScript* page = Simplified();
    EXPECT_FALSE(page->SimplifiedLoginButton->IsOn());
    mScene->Step(1);
    // The field follows the toggle with the next frame, which is why a step comes before each look
    // at it.
    EXPECT_FALSE(page->Password->Interactable()) << "locked while the toggle is off";
    page->SimplifiedLoginButton->SetIsOn(true);
    mScene->Step(1);
    EXPECT_TRUE(page->Password->Interactable());
    EXPECT_TRUE(mScene->Screenshot("SimplifiedLoginPage"));

    // The second and third entries differ only in a space before or after the password, so the
    // text has to reach the check untrimmed. Three failures in a row still give the plain message
    // here, without the ten-second wait of the login pages.
    for (const char* wrong : {"Falsch123", " Adm1nPasswort", "Adm1nPasswort "}) {
        SCOPED_TRACE(wrong);
        page->Password->SetText(wrong);
        page->ApplyButton->Press();
        EXPECT_EQ(Message(*page), "Bitte warten!");
        // Both buttons and the toggle are locked by the press itself, while the password field
        // follows a frame later.
        EXPECT_FALSE(page->ApplyButton->Interactable());
        EXPECT_FALSE(page->CancelButton->Interactable());
        EXPECT_FALSE(page->SimplifiedLoginButton->Interactable());
        mScene->Step(1);
        EXPECT_FALSE(page->Password->Interactable()) << "locked while checking";
        // With the frame above this makes four frames from the press to the result, the same
        // number that the successful attempt gets below.
        mScene->Step(3);
        EXPECT_EQ(Message(*page), "Ungültiges Passwort!");
        // A refused password must leave nothing stored, or the next start would try to log in with
        // it.
        EXPECT_FALSE(SimplifiedLogin::IsPassword());
        EXPECT_TRUE(page->ApplyButton->Interactable());
        EXPECT_TRUE(page->Password->Interactable());
        EXPECT_EQ(mScene->CurrentName(), "SimplifiedLoginPage");
    }
    EXPECT_TRUE(mScene->Screenshot("SimplifiedLoginPage-invalid"));
    page->Password->SetText(kAdminPassword);
    EXPECT_EQ(Message(*page), "") << "typing takes the message away";
    page->ApplyButton->Press();
    mScene->Step(4);
    mScene->Settle();
    // The page removes itself after storing, so a missing clone shows that the way back was taken.
    EXPECT_FALSE(mScene->Switcher().GetPageClone(mScene->mSimplified)) << "stored, and back";
    ASSERT_TRUE(SimplifiedLogin::IsPassword());
    // Compares the content as stored, which would reveal an added, lost or altered character.
    EXPECT_EQ(SimplifiedLogin::GetPassword().View(), kAdminPassword);
}

} // namespace
} // namespace kwo::screens_test
