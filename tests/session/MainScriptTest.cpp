/*
 * Drives the main controller through a whole session scene: logins, logouts, password counters,
 * the wait after repeated failures, the background, the wiping of data and the locking of the app.
 * A test calls the controller, lets the scene settle so that a page slide can finish, and then
 * reads the page history, the login flags and the state of the master cipher. The order of calls
 * matters, since the user login needs the administrator login before it and the settings login
 * needs both. A scene built with true starts with both passwords stored, one built with false
 * without them.
 */
#include "session/IntegrityCheck.h"
#include "session/SessionScene.h"
#include "store/SimplifiedLogin.h"

#include <gtest/gtest.h>

namespace kwo::test {
namespace {

using R = LoginResultType;

// The shared login helper is static and works on the scene passed in, so each test can build the
// scene it needs. Its assertions end the helper only and do not stop the calling test.
class MainScriptTest : public ::testing::Test {
protected:
    // Logs in as administrator and user and waits until the device list shows.
    static void LogInFully(SessionScene& s)
    {
        ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
        s.Settle();
        ASSERT_EQ(s.Main().UserLogin(kUserPassword), R::SUCCEEDED);
        s.Settle();
        ASSERT_EQ(s.CurrentName(), "DeviceInfoListPage");
    }
};

TEST_F(MainScriptTest, StartWithBothPasswordsShowsTheAdministratorLogin)
{
    SessionScene s(true);
    s.Settle();
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
    EXPECT_FALSE(s.Main().IsAdminLoggedIn());
    EXPECT_FALSE(s.Main().IsErrorDialogShown());
}

TEST_F(MainScriptTest, WiringFindsEveryPageTemplateByNameAndNamesOneThatIsMissing)
{
    SessionScene s(true);
    // Makes this test's scene the current one for the direct wiring call further down, which is
    // made outside the scene's own steps.
    platform::Scene::Scope current(s.GetScene());
    const SessionScene::ObjRef templates = s.mAdminLogin->Parent();
    EXPECT_EQ(s.Main().AdminLoginPage, s.mAdminLogin);
    EXPECT_EQ(s.Main().UserLoginPage, s.mUserLogin);
    EXPECT_EQ(s.Main().ChangeAdminPasswordPage, s.mChangeAdmin);
    EXPECT_EQ(s.Main().ChangeUserPasswordPage, s.mChangeUser);
    EXPECT_EQ(s.Main().DeviceInfoListPage, s.mDeviceList);
    EXPECT_EQ(s.Main().SettingsPage, s.mSettings);

    // A page renamed by its builder would leave the controller unable to
    // show it; wiring refuses instead, naming the page.
    s.mSettings->SetName("SettingPage");
    // Reaching the line after the call is itself the failure. Only a logic_error is caught, so an
    // exception of another kind also fails the test.
    try {
        s.Main().WireScene(templates, s.Main().PageHeader, s.Main().ErrorDialog, s.Main().ErrorDialogText);
        ADD_FAILURE() << "a missing page template was wired";
    } catch (const std::logic_error& e) {
        // The message must hold the name that was looked for. The changed name "SettingPage" does
        // not contain "SettingsPage", so quoting the page as found would not pass.
        EXPECT_NE(std::string(e.what()).find("SettingsPage"), std::string::npos) << e.what();
    }
}

TEST_F(MainScriptTest, FirstStartBuildsTheSetUpHistoryAndLogsInAdministratorAndUser)
{
    SessionScene s(false);
    s.Settle();
    // The last name is the page in front. Both logins are already done, and leaving the two
    // password pages one after the other leads back to the device list.
    EXPECT_EQ(s.HistoryNames(),
        "AdminLoginPage UserLoginPage DeviceInfoListPage ChangeUserPasswordPage ChangeAdminPasswordPage");
    EXPECT_TRUE(s.Main().IsAdminLoggedIn());
    EXPECT_TRUE(s.Main().IsUserLoggedIn());
    EXPECT_FALSE(s.Main().IsLoggedInSettings());
}

TEST_F(MainScriptTest, LoginsOutOfOrderOrWithEmptyTextFailWithoutCountingOrSwitching)
{
    SessionScene s(true);
    s.Settle();
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the tables capture nothing
        // and get the controller as their argument.
        R (*call)(MainScript&);
    };
    const Case cases[] = {
        {"admin login with empty text", [](MainScript& m) { return m.AdminLogin(""); }},
        {"user login before the admin login", [](MainScript& m) { return m.UserLogin(kUserPassword); }},
        {"settings login before the user login",
            [](MainScript& m) { return m.SettingsLogin(kAdminPassword); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(s.Main()), R::FAILED);
        // The refused calls must leave both counters at 0; if they counted, three calls out of
        // order could start the wait or drop the administrator login.
        EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 0);
        EXPECT_EQ(s.Main().UserPasswordFailedCount(), 0);
        s.Settle();
        EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
    }

    // The same scene goes on from here, which also shows that the refused calls above did not get
    // in the way of a proper login.
    LogInFully(s);
    const Case loggedIn[] = {
        {"admin login while logged in", [](MainScript& m) { return m.AdminLogin(kAdminPassword); }},
        {"user login while logged in", [](MainScript& m) { return m.UserLogin(kUserPassword); }},
        {"settings login with empty text", [](MainScript& m) { return m.SettingsLogin(""); }},
    };
    for (const Case& c : loggedIn) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(s.Main()), R::FAILED);
        EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 0);
        s.Settle();
        EXPECT_EQ(s.CurrentName(), "DeviceInfoListPage");
    }
}

TEST_F(MainScriptTest, ThirdWrongAdministratorPasswordStartsTenSecondsOfRefusal)
{
    SessionScene s(true);
    s.Settle();
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    // The third failure starts the wait and sets the count back in the same call, so the count
    // read next is 0 and not 3.
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED_WAIT);
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 0);
    EXPECT_TRUE(s.Main().IsAdminLoginWait());
    EXPECT_FALSE(Crypt::IsInitialized());

    // During the wait even the right password is refused, and nothing counts.
    s.Clock().Advance(9.9);
    EXPECT_EQ(s.Main().AdminLogin(kAdminPassword), R::FAILED_WAIT);
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 0);
    EXPECT_FALSE(s.Main().IsAdminLoggedIn());

    // Now 10.1 seconds have passed since the third failure. The attempt refused at 9.9 must not
    // have started the wait anew, or this check would still find it running.
    s.Clock().Advance(0.2);
    EXPECT_FALSE(s.Main().IsAdminLoginWait());
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED) << "the count starts again at 0";
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 1);
    EXPECT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 0);
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "UserLoginPage");
}

TEST_F(MainScriptTest, TenSecondWaitCountsFromTheEndOfTheThirdCheck)
{
    // On a phone the key derivation of a check takes a noticeable part of a
    // second; the wait must not lose that time. Real time shows it here.
    SessionScene s(true);
    s.Settle();
    // With a clock that the test moves by hand, before and after would be equal and the check's
    // own duration could not be seen. The swap comes after the scene has settled on its first
    // page.
    platform::Clock::Set(std::make_shared<platform::SystemClock>());
    platform::Time::Reset();
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    const double before = platform::Time::RealtimeSinceStartup();
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED_WAIT);
    const double after = platform::Time::RealtimeSinceStartup();
    // The controller keeps the end of the wait, so its length is taken off to get the start: an
    // end at 15.3 seconds less 10 gives 5.3.
    const double waitStart
        = MainScriptTestAccess::AdminLoginWaitTime(s.Main()) - MainScript::mcAdminLoginWaitDuration;
    // The check itself is nearly all key derivation, so a wait taken from the
    // clock before it starts in the first half of the call.
    EXPECT_GT(waitStart, before + (after - before) / 2) << "before " << before << " after " << after;
    // The wait cannot start after the call has returned; the thousandth of a second only allows
    // for rounding.
    EXPECT_LE(waitStart, after + 1e-3);
}

TEST_F(MainScriptTest, SettingsLoginSharesTheAdministratorCounterAcrossLogouts)
{
    SessionScene s(true);
    s.Settle();
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED) << "a success resets the count";
    s.Settle();
    EXPECT_EQ(s.Main().UserLogin(kUserPassword), R::SUCCEEDED);
    s.Settle();

    // The count stood at 0 after the successful login, so this failure makes it 1. It has to last
    // until the administrator page asks for a password again.
    EXPECT_EQ(s.Main().SettingsLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 1);
    // A wrong settings password keeps the session's master cipher.
    EXPECT_TRUE(Crypt::IsInitialized());
    EXPECT_TRUE(s.Main().IsUserLoggedIn());

    // Three wrong user passwords drop the administrator login, and the
    // administrator count survives that logout.
    s.Main().UserLogout();
    s.Settle();
    // Each of the three calls returns FAILED, the third one too, although it also ends the
    // administrator login. The way back is therefore checked through the history after settling.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED);
    s.Settle();
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 1);
    // With the failure left from the settings login this is the second, and the next call is the
    // third and starts the wait. Had the logout cleared the count, that call would only return
    // FAILED.
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().AdminLogin("Falsch123"), R::FAILED_WAIT);
    s.Clock().Advance(10.5);

    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    s.Settle();
    ASSERT_EQ(s.Main().UserLogin(kUserPassword), R::SUCCEEDED);
    s.Settle();
    // The successful login has cleared the count, so it again takes three failures to start the
    // wait, this time all from the settings login.
    EXPECT_EQ(s.Main().SettingsLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().SettingsLogin("Falsch123"), R::FAILED);
    EXPECT_EQ(s.Main().SettingsLogin("Falsch123"), R::FAILED_WAIT);
    EXPECT_EQ(s.Main().SettingsLogin(kAdminPassword), R::FAILED_WAIT)
        << "the wait covers the settings login too";
    EXPECT_FALSE(s.Main().IsLoggedInSettings());

    s.Clock().Advance(10.5);
    EXPECT_EQ(s.Main().SettingsLogin(kAdminPassword), R::SUCCEEDED);
    // The settings login checks the administrator password in the middle of a session, and the
    // master cipher must still be there afterwards.
    EXPECT_TRUE(Crypt::IsInitialized());
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "SettingsPage");
    s.Main().SettingsLogout();
    s.Settle();
    EXPECT_FALSE(s.Main().IsLoggedInSettings());
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage UserLoginPage DeviceInfoListPage");
}

TEST_F(MainScriptTest, UserPasswordFailuresResetOnSuccessAndDropTheAdministratorOnTheThird)
{
    SessionScene s(true);
    s.Settle();
    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    s.Settle();
    EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED);
    EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED);
    // A success after two failures has to clear the count. Otherwise the first wrong password
    // after the logout below would already be the third.
    EXPECT_EQ(s.Main().UserLogin(kUserPassword), R::SUCCEEDED);
    EXPECT_EQ(s.Main().UserPasswordFailedCount(), 0);
    s.Settle();
    s.Main().UserLogout();
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "UserLoginPage");
    EXPECT_TRUE(Crypt::IsInitialized()) << "a user logout keeps the master cipher";

    EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED);
    EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED);
    EXPECT_EQ(s.Main().UserLogin("0000"), R::FAILED) << "the user login never reports a wait";
    EXPECT_FALSE(s.Main().IsAdminLoggedIn());
    // Unlike the plain user logout above, the third failure takes the master cipher away together
    // with the administrator login.
    EXPECT_FALSE(Crypt::IsInitialized());
    s.Settle();
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
}

TEST_F(MainScriptTest, MissingAdministratorPasswordCountsAsAWrongOne)
{
    SessionScene s(true);
    s.Settle();
    // Removed only after the scene has settled on the login page, so the start-up choice between
    // login and first set-up has already been made with the password in place.
    PasswordListManagerScript::Instance()->Manager()->List().RemovePassword(
        PasswordTypeName(PasswordType::ADMIN));
    // Even the password that was right before must fail now, as there is nothing left to compare
    // it with.
    EXPECT_EQ(s.Main().AdminLogin(kAdminPassword), R::FAILED);
    EXPECT_EQ(s.Main().AdminPasswordFailedCount(), 1);
}

TEST_F(MainScriptTest, GoingToTheBackgroundLogsTheUserOutUnlessSettingsOrSimplifiedLogin)
{
    struct Case {
        const char* name;
        bool simplified;
        bool settings;
        const char* pageAfter;
    };
    const Case cases[] = {
        {"device list", false, false, "UserLoginPage"},
        {"settings open", false, true, "SettingsPage"},
        {"simplified password stored", true, false, "DeviceInfoListPage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene, so the login and page state of one case does not carry
        // over into the next.
        SessionScene s(true);
        s.Settle();
        LogInFully(s);
        if (c.settings) {
            ASSERT_EQ(s.Main().SettingsLogin(kAdminPassword), R::SUCCEEDED);
            s.Settle();
        }
        if (c.simplified) {
            ASSERT_TRUE(SimplifiedLogin::SetPassword(kAdminPassword));
        }
        // The scene settles while paused and again after the return, so a page change has time to
        // finish whichever of the two calls sets it off.
        s.Pause(true);
        s.Settle();
        s.Pause(false);
        s.Settle();
        EXPECT_EQ(s.CurrentName(), c.pageAfter);
        EXPECT_TRUE(s.Main().IsAdminLoggedIn());
        // The expected flag is derived from the page: only the case that ends on the user login
        // has lost its user, while the administrator stays logged in throughout.
        EXPECT_EQ(s.Main().IsUserLoggedIn(), std::string(c.pageAfter) != "UserLoginPage");
    }
}

TEST_F(MainScriptTest, GoingToTheBackgroundOnTheLoginPagesChangesNothing)
{
    SessionScene s(true);
    s.Settle();
    // Nobody is logged in as user on either login page, so there is nothing to log out and the
    // history must stay as it is.
    s.Pause(true);
    s.Settle();
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    s.Settle();
    s.Pause(true);
    s.Settle();
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage UserLoginPage");
    EXPECT_TRUE(s.Main().IsAdminLoggedIn());
}

TEST_F(MainScriptTest, DeleteAllDataEmptiesBothListsAndKeepsTheSimplifiedPassword)
{
    SessionScene s(true);
    s.Settle();
    LogInFully(s);
    // Gives the wipe something to remove. Without a device in the list, the check for an empty
    // list afterwards would prove nothing.
    DeviceListManagerScript::Instance()->AddDevice(
        std::make_shared<Device>("Merkur", "12", "DEV0001", "00112233445566778899AABBCCDDEEFF"));
    ASSERT_TRUE(SimplifiedLogin::SetPassword(kAdminPassword));
    ASSERT_EQ(DeviceListManagerScript::Instance()->GetDeviceList().size(), 1u);

    s.Main().DeleteAllData();
    EXPECT_TRUE(DeviceListManagerScript::Instance()->GetDeviceList().empty());
    EXPECT_FALSE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::ADMIN));
    EXPECT_FALSE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::USER));
    EXPECT_FALSE(Crypt::IsInitialized());
    EXPECT_TRUE(SimplifiedLogin::IsPassword());

    // Both lists were saved empty: a fresh load finds nothing.
    PasswordListManager reloaded;
    // Asked of a manager created after the wipe and not of the shared instance, whose lists in
    // memory could be empty without having been saved.
    EXPECT_FALSE(reloaded.PasswordExists(PasswordType::ADMIN));
    DeviceListManager devices;
    EXPECT_TRUE(devices.GetDeviceList().empty());
}

// Wipes as the clock watchdog does and checks that the first-run pages
// stand in the history with administrator and user logged in.
void WipeAndExpectFirstRunSetUp(SessionScene& s)
{
    s.Main().DeleteAllData();
    // The logout makes the controller decide anew which pages to show, and it must come after the
    // wipe: with the passwords still stored, it would lead to the ordinary administrator login.
    s.Main().AdminLogout();
    s.Settle();
    EXPECT_EQ(s.HistoryNames(),
        "AdminLoginPage UserLoginPage DeviceInfoListPage ChangeUserPasswordPage ChangeAdminPasswordPage");
    EXPECT_TRUE(s.Main().IsAdminLoggedIn());
    EXPECT_TRUE(s.Main().IsUserLoggedIn());
}

TEST_F(MainScriptTest, AdministratorLogoutWithoutPasswordsStartsTheFirstRunSetUp)
{
    SessionScene s(true);
    s.Settle();
    LogInFully(s);
    WipeAndExpectFirstRunSetUp(s);
}

TEST_F(MainScriptTest, WipeDuringASlideStillGivesTheFirstRunPagesTheirWayBack)
{
    SessionScene s(true);
    s.Settle();
    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    // Three frames are enough to start the slide but not to finish it. The assertion after this
    // guards the precondition, since a finished slide would turn this into the simpler test above.
    s.Step(3);
    ASSERT_FALSE(s.Switcher()->IsSwitched()) << "the slide to the user login runs";
    WipeAndExpectFirstRunSetUp(s);
}

TEST_F(MainScriptTest, StartUpDecisionTakenAtOnceCancelsOneStillWaitingForASlide)
{
    SessionScene s(true);
    s.Settle();
    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    s.Step(3);
    ASSERT_FALSE(s.Switcher()->IsSwitched());
    s.Main().AdminLogout(); // waits for the slide to the user login
    // The slide ends after the controller's turn in that frame, so the
    // waiting decision has not run yet when the next one is taken at once.
    for (int i = 0; i < 600 && !s.Switcher()->IsSwitched(); ++i)
        s.Step();
    // Takes a new decision at once while the one from the logout is still waiting; that older one
    // has to be dropped.
    s.Main().Init();
    // First waits for the new slide to begin, and the next loop waits for it to end. Without this
    // step the second loop could stop at once on the slide that ended before. The limit of 600
    // frames keeps either loop from hanging.
    for (int i = 0; i < 600 && s.Switcher()->IsSwitched(); ++i)
        s.Step();
    for (int i = 0; i < 600 && !s.Switcher()->IsSwitched(); ++i)
        s.Step();
    ASSERT_EQ(s.CurrentName(), "AdminLoginPage");

    // A stale decision would throw this login back to the administrator
    // page, where a logged-in administrator can no longer log in.
    ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), R::SUCCEEDED);
    // Settling gives a left-over decision the time to run and do its damage; checking right after
    // the login could miss it.
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "UserLoginPage");
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage UserLoginPage");
}

TEST_F(MainScriptTest, LockedAppKeepsItsMessageAndIgnoresInitAndDialogCalls)
{
    SessionScene s(true);
    s.Settle();
    LogInFully(s);
    s.Main().LockApp("Gesperrt!");
    EXPECT_FALSE(Crypt::IsInitialized());
    EXPECT_TRUE(s.Switcher()->HistoryList().empty());
    EXPECT_TRUE(MainScript::IsAppLocked());

    // Tries to hide the dialog and then to start over, the two calls that could bring a locked app
    // back into use. Settling afterwards lets any page change they set off come to light.
    s.Main().ShowErrorDialog(false, "");
    s.Main().Init();
    s.Settle();
    EXPECT_TRUE(s.Main().IsErrorDialogShown());
    EXPECT_EQ(s.Main().ErrorDialogMessage(), "Gesperrt!");
    EXPECT_TRUE(s.Switcher()->HistoryList().empty());
}

TEST_F(MainScriptTest, FailedIntegrityCheckOnResumeLocksTheApp)
{
    SessionScene s(true);
    s.Settle();
    LogInFully(s);

    int runs = 0;
    IntegrityCheck::SetProbe([&]() -> std::optional<std::string> {
        ++runs;
        return std::nullopt;
    });
    s.Pause(true);
    s.Pause(false);
    // Going to the background and coming back together run the check once, not once for each
    // direction.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(MainScript::IsAppLocked());

    IntegrityCheck::SetProbe([]() -> std::optional<std::string> { return "test tamper"; });
    s.Pause(true);
    // The scene is not settled before the checks below, so the lock has to be in place as soon as
    // the resume call returns.
    s.Pause(false);
    EXPECT_TRUE(MainScript::IsAppLocked());
    // The user sees the fixed lock message, and not the reason given by the probe.
    EXPECT_EQ(s.Main().ErrorDialogMessage(), IntegrityCheck::mcLockMessage);
    EXPECT_FALSE(Crypt::IsInitialized());
}

} // namespace
} // namespace kwo::test
