// The two login pages and the administrator password panel on the real
// pages of the main scene: the wait message before the slow check, one
// check per finished edit, the lock-out, the automatic login and what the
// panel does when hidden during the wait.
#include "screens/ScreenScene.h"

#include "screens/account/AdminLoginPageScript.h"
#include "screens/account/AdminPasswordPanelScript.h"
#include "screens/account/UserLoginPageScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "store/Crypt.h"

namespace kwo::screens_test {
namespace {

// The texts are compared with the whole content of the Error label, so they must match the page's
// wording byte for byte, umlaut and line break included.
constexpr const char* kPleaseWait = "Bitte warten!";
constexpr const char* kInvalid = "Ungültiges Passwort!";
// Shown from the third wrong password on. The number is plain text and does not count down: the
// lock-out test reads the same string at the start and again 9.5 s later.
constexpr const char* kInvalidWait = "Ungültiges Passwort!\n10 Sek. warten";

// Frames enough for a check to run: its busy mark, the two frames of the
// wait message and the check itself.
constexpr int kCheckFrames = 6;

// Drives the scripts of the real pages through one scene per test. mScene is empty until a test
// calls Boot(), and the accessors below dereference it, so Boot() has to come first.
class LoginPagesTest : public ::testing::Test {
protected:
    AdminLoginPageScript* AdminPage()
    {
        return mScene->PageScript<AdminLoginPageScript>(mScene->mAdminLogin);
    }
    UserLoginPageScript* UserPage() { return mScene->PageScript<UserLoginPageScript>(mScene->mUserLogin); }
    // The panel is part of the device list page and not a page of its own, so it is looked up
    // under mDeviceList. While it is shown the current page is still DeviceInfoListPage.
    AdminPasswordPanelScript* Panel()
    {
        return mScene->PageScript<AdminPasswordPanelScript>(mScene->mDeviceList);
    }

    void Boot(SceneOptions options = {})
    {
        // The new scene is constructed before the assignment destroys the old one. A test that
        // boots more than once therefore resets mScene first, so that two scenes do not exist side
        // by side.
        mScene = std::make_unique<ScreenScene>(std::move(options));
        mScene->Settle();
    }
    // Both logins through the pages, ending on the device list.
    void LogInToDeviceList()
    {
        // Each login takes the same three steps: the finished edit queues the check, kCheckFrames
        // let it run, and Settle() finishes the page change that a right password starts. Without
        // the last step the name read next could still belong to the old page.
        EndEdit(AdminPage()->PasswordField.Get(), kAdminPassword);
        mScene->Step(kCheckFrames);
        mScene->Settle();
        ASSERT_EQ(mScene->CurrentName(), "UserLoginPage");
        EndEdit(UserPage()->Password.Get(), kUserPassword);
        mScene->Step(kCheckFrames);
        mScene->Settle();
        ASSERT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    }

    // Logged in, the settings button of the device list opens the panel.
    void OpenPanel(DeviceInfoListPageScript*& list, AdminPasswordPanelScript*& panel)
    {
        // ASSERT macros return from the function they stand in and need it to be void, so the
        // results go out through reference parameters. A failure here does not stop the calling
        // test by itself, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        Boot();
        ASSERT_NO_FATAL_FAILURE(LogInToDeviceList());
        list = mScene->PageScript<DeviceInfoListPageScript>(mScene->mDeviceList);
        ASSERT_NE(list, nullptr);
        list->SettingsButton->Press();
        panel = Panel();
        ASSERT_NE(panel, nullptr);
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(LoginPagesTest, AdminPageShowsTheWaitMessageBeforeOneCheckPerEdit)
{
    Boot();
    ASSERT_EQ(mScene->CurrentName(), "AdminLoginPage");
    EXPECT_EQ(mScene->Header(), "Anmeldung");
    AdminLoginPageScript* page = AdminPage();
    ASSERT_NE(page, nullptr);

    // The second notification carries a different text on purpose: it must be ignored because a
    // check is already waiting, not because the text is the same.
    EndEdit(page->PasswordField.Get(), "Falsch123");
    // The same notification arriving again while the first check waits.
    page->OnEndEdit("Falsch456");
    // One whole frame is drawn with the message before the check blocks.
    mScene->Step(1);
    // After this single frame the message is up and the field is locked, while the failure count
    // is still 0. Together these show that the message comes first and the blocking check later.
    EXPECT_TRUE(IsShown(page->Error));
    EXPECT_EQ(page->Error->GetText(), kPleaseWait);
    EXPECT_FALSE(page->PasswordField->Interactable());
    EXPECT_EQ(mScene->Main().AdminPasswordFailedCount(), 0) << "the check ran before the message was drawn";

    // With the frame already stepped this makes seven, one more than a check is given elsewhere. A
    // second check queued by the repeated notification would have to show up in the count.
    mScene->Step(kCheckFrames);
    EXPECT_EQ(mScene->Main().AdminPasswordFailedCount(), 1) << "two finished edits, one check";
    EXPECT_TRUE(IsShown(page->Error));
    EXPECT_EQ(page->Error->GetText(), kInvalid);
    EXPECT_TRUE(page->PasswordField->Interactable());

    // Typing again takes the message away.
    page->PasswordField->SetText("F");
    EXPECT_FALSE(IsShown(page->Error));
}

// Goes through real taps and typed text instead of calling the script, so it also covers focus
// handling and the wiring of the field to the page.
TEST_F(LoginPagesTest, TypedPasswordIsCheckedWhenTheFingerLeavesTheField)
{
    Boot();
    AdminLoginPageScript* page = AdminPage();
    mScene->TapOn(page->PasswordField->GetGameObject());
    ASSERT_TRUE(page->PasswordField->IsFocused());
    mScene->H().TypeText("Falsch123");
    mScene->Step(1);
    EXPECT_EQ(page->PasswordField->GetText(), "Falsch123");
    EXPECT_FALSE(IsShown(page->Error)) << "no check while typing";

    // The tap takes the focus away, and that ends the edit. A count of 1 afterwards shows that
    // leaving the field and hitting the button do not lead to two checks.
    mScene->TapOn(*mScene->Switcher().GetPageClone(mScene->mAdminLogin)->Find("Body/LoginButton"));
    EXPECT_FALSE(page->PasswordField->IsFocused());
    mScene->Step(kCheckFrames);
    EXPECT_EQ(mScene->Main().AdminPasswordFailedCount(), 1) << "leaving the field checks once";
    EXPECT_EQ(page->Error->GetText(), kInvalid);
    EXPECT_TRUE(mScene->Screenshot("AdminLoginPage-invalid"));
}

// An empty edit gets the same message as a wrong password but leaves the count at 0, so it does
// not bring the user closer to the lock-out at the third failure.
TEST_F(LoginPagesTest, EmptyAdminPasswordFailsWithoutCounting)
{
    Boot();
    AdminLoginPageScript* page = AdminPage();
    page->OnEndEdit("");
    mScene->Step(kCheckFrames);
    EXPECT_EQ(page->Error->GetText(), kInvalid);
    EXPECT_TRUE(IsShown(page->Error));
    EXPECT_TRUE(page->PasswordField->Interactable());
    EXPECT_EQ(mScene->Main().AdminPasswordFailedCount(), 0);
}

TEST_F(LoginPagesTest, ThirdWrongAdminPasswordLocksTheFieldForTenSeconds)
{
    Boot();
    AdminLoginPageScript* page = AdminPage();
    // Two failures must still give the plain message and an enabled field; the wait begins with
    // the third.
    for (const char* wrong : {"Falsch111", "Falsch222"}) {
        EndEdit(page->PasswordField.Get(), wrong);
        mScene->Step(kCheckFrames);
        ASSERT_EQ(page->Error->GetText(), kInvalid);
    }
    EndEdit(page->PasswordField.Get(), "Falsch333");
    mScene->Step(kCheckFrames);
    EXPECT_EQ(page->Error->GetText(), kInvalidWait);
    EXPECT_FALSE(page->PasswordField->Interactable());

    // The lock starts somewhere within the check frames stepped above, so slightly more than 9.5 s
    // have passed after this, still under 10. The further 0.7 s below bring the total past 10.2 s,
    // and the field has to be free again.
    mScene->H().StepSeconds(9.5, 0.1f);
    EXPECT_EQ(page->Error->GetText(), kInvalidWait);
    EXPECT_FALSE(page->PasswordField->Interactable());

    mScene->H().StepSeconds(0.7, 0.1f);
    // When the wait ends the message loses its second line but stays visible; the field opens
    // without the user doing anything.
    EXPECT_EQ(page->Error->GetText(), kInvalid);
    EXPECT_TRUE(IsShown(page->Error));
    EXPECT_TRUE(page->PasswordField->Interactable());
}

TEST_F(LoginPagesTest, AdminPageDropsTheMasterCipherWheneverItBecomesActive)
{
    Boot();
    mScene->Open(mScene->mUserLogin);
    // Gives the page something to drop. Without an initialised cipher the last expectation would
    // hold even if the page did nothing on becoming active.
    ASSERT_TRUE(InitRandomMasterCipher());
    (void)mScene->Switcher().Back();
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "AdminLoginPage");
    EXPECT_FALSE(Crypt::IsInitialized());
}

// Nothing is typed here: the password comes from the scene options. A right one leads on to the
// user login, a wrong one leaves the user on the admin page with the usual message.
TEST_F(LoginPagesTest, StoredSimplifiedPasswordLogsInAfterTheSlide)
{
    struct Case {
        const char* stored;
        const char* page;
        bool adminLoggedIn;
    };
    for (const Case& c :
        {Case{kAdminPassword, "UserLoginPage", true}, Case{"Falsch123X", "AdminLoginPage", false}}) {
        SCOPED_TRACE(c.stored);
        // Built anew in each round because Boot() takes the options by move.
        SceneOptions options;
        options.simplifiedPassword = c.stored;
        Boot(std::move(options));
        // Boot() has already let the opening slide finish. The frames are for the automatic check,
        // and the second Settle() is for the page change that follows a right password.
        mScene->Step(kCheckFrames);
        mScene->Settle();
        EXPECT_EQ(mScene->CurrentName(), c.page);
        EXPECT_EQ(mScene->Main().IsAdminLoggedIn(), c.adminLoggedIn);
        if (!c.adminLoggedIn) {
            EXPECT_EQ(AdminPage()->Error->GetText(), kInvalid);
            EXPECT_TRUE(IsShown(AdminPage()->Error));
        }
        // Destroys this round's scene before the next Boot() constructs another one.
        mScene.reset();
    }
}

TEST_F(LoginPagesTest, UserPageReportsAWrongPasswordAndOpensTheListOnTheRightOne)
{
    Boot();
    EndEdit(AdminPage()->PasswordField.Get(), kAdminPassword);
    mScene->Step(kCheckFrames);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "UserLoginPage");
    UserLoginPageScript* page = UserPage();
    EXPECT_EQ(mScene->Header(), "Anmeldung");
    EXPECT_FALSE(IsShown(page->Error));

    EndEdit(page->Password.Get(), "9999");
    mScene->Step(1);
    EXPECT_EQ(page->Error->GetText(), kPleaseWait);
    EXPECT_FALSE(page->Password->Interactable());
    // The wrong password must leave the page usable: message shown, field enabled and no page
    // change, so that the next edit can be made on the same script object.
    mScene->Step(kCheckFrames);
    EXPECT_EQ(page->Error->GetText(), kInvalid);
    EXPECT_TRUE(IsShown(page->Error));
    EXPECT_TRUE(page->Password->Interactable());
    EXPECT_EQ(mScene->CurrentName(), "UserLoginPage");

    // The page pointer is still read after the list has opened, which relies on the login page
    // staying alive behind the list.
    EndEdit(page->Password.Get(), kUserPassword);
    mScene->Step(kCheckFrames);
    mScene->Settle();
    EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    EXPECT_TRUE(mScene->Main().IsUserLoggedIn());
    // The page left behind holds no typed password.
    EXPECT_EQ(page->Password->GetText(), "");
}

// Uses taps and typing as a user would, from focusing the field to the panel's own login button,
// and ends on the settings page.
TEST_F(LoginPagesTest, PanelChecksATypedPasswordWhenItsLoginButtonIsTapped)
{
    DeviceInfoListPageScript* list = nullptr;
    AdminPasswordPanelScript* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(list, panel));
    mScene->Step(2);
    mScene->TapOn(panel->Password->GetGameObject());
    ASSERT_TRUE(panel->Password->IsFocused());
    mScene->H().TypeText(kAdminPassword);
    mScene->Step(1);

    mScene->TapOn(*panel->GetGameObject().Find("Dialog/LoginButton"));
    EXPECT_FALSE(panel->Password->IsFocused());
    // In these tests the panel's check is given 0.3 s in addition to the frames; the checks of the
    // two login pages get by with the frames alone.
    mScene->H().StepSeconds(0.3);
    mScene->Step(kCheckFrames);
    mScene->Settle();
    EXPECT_TRUE(mScene->Main().IsLoggedInSettings());
    EXPECT_EQ(mScene->CurrentName(), "SettingsPage");
}

TEST_F(LoginPagesTest, PanelHiddenDuringTheWaitEndsItsCheckAndComesBackEnabled)
{
    DeviceInfoListPageScript* list = nullptr;
    AdminPasswordPanelScript* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(list, panel));
    ASSERT_TRUE(panel->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage") << "the panel lies over the list";

    // Three failures in a row start the wait. The steps between them add up to about a second, so
    // the lock is still fresh when the panel is cancelled.
    for (const char* wrong : {"Falsch111", "Falsch222", "Falsch333"}) {
        EndEdit(panel->Password.Get(), wrong);
        mScene->H().StepSeconds(0.3);
        mScene->Step(kCheckFrames);
    }
    EXPECT_EQ(panel->Error->GetText(), kInvalidWait);
    EXPECT_FALSE(panel->Password->Interactable());

    // Cancelling hides the panel in the middle of the wait and must also clear the typed password.
    panel->CancelButton->Press();
    EXPECT_FALSE(panel->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(panel->Password->GetText(), "");

    // Showing the panel again resets what it displays, message gone and field enabled, although
    // the ten seconds are not over.
    list->SettingsButton->Press();
    EXPECT_FALSE(IsShown(panel->Error));
    EXPECT_TRUE(panel->Password->Interactable());
    // The controller still refuses while the wait runs.
    EndEdit(panel->Password.Get(), kAdminPassword);
    mScene->H().StepSeconds(0.3);
    mScene->Step(kCheckFrames);
    // Even the right password is answered with the wait text, so hiding and reopening the panel
    // does not shorten the lock.
    EXPECT_EQ(panel->Error->GetText(), kInvalidWait);
    EXPECT_FALSE(mScene->Main().IsLoggedInSettings());

    // Longer than a whole wait counted from the refused try just made, so the field is due to open
    // whether or not that try has restarted the wait.
    mScene->H().StepSeconds(10.5, 0.1f);
    EXPECT_EQ(panel->Error->GetText(), kInvalid);
    EXPECT_TRUE(panel->Password->Interactable());
    EndEdit(panel->Password.Get(), kAdminPassword);
    mScene->H().StepSeconds(0.3);
    mScene->Step(kCheckFrames);
    mScene->Settle();
    EXPECT_TRUE(mScene->Main().IsLoggedInSettings());
    EXPECT_EQ(mScene->CurrentName(), "SettingsPage");
    // ActiveSelf() asks about the panel's own switch. ActiveInHierarchy() could be false merely
    // because the list page is no longer the current one.
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
}

} // namespace
} // namespace kwo::screens_test
