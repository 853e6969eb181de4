// The pages as a technician works with them, on the real main scene: the
// keyboard lands where typing is expected, a failed check is easy to retry,
// the lock-out looks locked, nothing moves under the pointer, the code page
// says how long its code is good for, and the desktop window's events mean
// what they mean on a phone.
#include "AppHarness.h"

#include "app/DesktopWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SdlEventPump.h"
#include "screens/account/ChangePasswordPageScript.h"
#include "screens/devices/CodeInfoPageScript.h"
#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "ui/Theme.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

using platform::Button;
using platform::InputField;

// Differs from kAdminPassword, so every check against it fails.
// MessagesUnderTheFieldDoNotMoveTheButtons also compares a place's wrong password with this text
// to pick out the administrator checks, so those table rows must keep using it.
constexpr const char* kWrongAdminPassword = "Falsch2026x";

// Devices are numbered from 1 and come out distinct in name, place and id: the first is "Gerät 1",
// place 101, id KWO-000001. They all share one key, which is enough for tests that only look at
// the list.
std::vector<AppHarness::SeedDevice> ManyDevices(int n)
{
    std::vector<AppHarness::SeedDevice> out;
    for (int i = 1; i <= n; ++i) {
        // "KWO-" and six digits take 10 characters plus the terminator. Even a ten-digit number
        // would need only 15 of the 16 bytes, and snprintf never writes past the size given.
        char id[16];
        std::snprintf(id, sizeof id, "KWO-%06d", i);
        out.push_back(
            {"Gerät " + std::to_string(i), std::to_string(100 + i), id, "00112233445566778899AABBCCDDEEFF"});
    }
    return out;
}

// Logged in on a list longer than the screen.
DeviceInfoListPageScript* LogInToALongList(AppHarness& app)
{
    app.Seed(ManyDevices(25));
    app.Boot();
    app.LogInFully();
    // The pointer belongs to the page shown at this moment, so callers use it only while they stay
    // on the list.
    return app.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
}

// Keys typed without touching anything first: they go wherever the
// keyboard is.
void TypeKeys(AppHarness& app, std::string_view text)
{
    app.H().TypeText(std::string(text));
}

// Enter, then time for the check (the panel waits 0.3 s) and a slide.
void EnterAndWait(AppHarness& app)
{
    app.H().PressEnter();
    app.H().StepSeconds(0.5);
    app.Settle();
}

// A failed ASSERT only returns from this function, not from the test. Tests that get here through
// LoginPlace::reach therefore wrap that call in ASSERT_NO_FATAL_FAILURE.
void OpenPanel(AppHarness& app)
{
    ASSERT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    app.Press("SettingsButton");
    // The panel lies over the list page and is no page of its own: CurrentPage() goes on naming
    // DeviceInfoListPage, so IsShown is what tells that it opened.
    app.Step();
    ASSERT_TRUE(app.IsShown("AdminPasswordPanel"));
}

// The three places a password is typed to log in, each reached from a
// fresh start with both passwords stored.
struct LoginPlace {
    const char* name;
    // Runs after Seed() and Boot() and must leave the password field with the keyboard, because
    // the tests type straight afterwards without touching the field.
    std::function<void(AppHarness&)> reach;
    const char* wrong;
    const char* right;
    const char* after; // the page the right password leads to
};

// The order matters: the lock-out test takes entries 0 and 2 by index, the two that ask for the
// administrator password. The first needs no steps because a start with stored passwords already
// lands on the administrator login.
const LoginPlace kLoginPlaces[] = {
    {"administrator login", [](AppHarness&) {}, kWrongAdminPassword, kAdminPassword, "UserLoginPage"},
    {"user login", [](AppHarness& app) { app.LogInOnPage(kAdminPassword); }, "9999", kUserPassword,
        "DeviceInfoListPage"},
    {"settings panel",
        [](AppHarness& app) {
            app.LogInFully();
            OpenPanel(app);
        },
        kWrongAdminPassword, kAdminPassword, "SettingsPage"},
};

TEST(ScreensInUseTest, PasswordFieldHasTheKeyboardWhenItsPageOrPanelOpens)
{
    // No Seed() here: without stored passwords the start leads to the pages that set them,
    // administrator first and then user.
    AppHarness app;
    app.Boot();
    // Checks the focus flag and also that a typed key really arrives in the field. The ASSERT
    // inside leaves only the lambda, so the walk through the pages goes on after a failure.
    auto expectTypingGoesTo = [&](const char* field) {
        SCOPED_TRACE(app.CurrentPage() + " " + field);
        auto* input = app.Get<InputField>(field);
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(input->IsFocused());
        TypeKeys(app, "x");
        EXPECT_EQ(input->GetText(), "x");
        // The probe letter has to go, or the passwords entered next would start with it.
        input->SetText("");
    };
    // First run: both password pages.
    ASSERT_EQ(app.CurrentPage(), "ChangeAdminPasswordPage");
    expectTypingGoesTo("NewPassword");
    app.SetPasswordOnPage(kAdminPassword);
    ASSERT_EQ(app.CurrentPage(), "ChangeUserPasswordPage");
    expectTypingGoesTo("NewPassword");
    app.SetPasswordOnPage(kUserPassword);

    // The panel, and a change-password page opened from the settings.
    OpenPanel(app);
    expectTypingGoesTo("Password");
    // SetText fills the field without keys or a tap, so the Enter that follows still relies on the
    // focus the panel gave the field on opening.
    app.Get<InputField>("Password")->SetText(kAdminPassword);
    EnterAndWait(app);
    ASSERT_EQ(app.CurrentPage(), "SettingsPage");
    app.Press("UserPasswordButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "ChangeUserPasswordPage");
    expectTypingGoesTo("NewPassword");
    app.Press("CancelButton");
    app.Settle();
    app.Press("BackButton");
    app.Settle();

    // Both login pages.
    app.Press("LogoutButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "UserLoginPage");
    expectTypingGoesTo("Password");
    // The third wrong user password sends the technician back to the administrator login, which is
    // how this test reaches that page. SetText replaces the whole text, so each attempt is exactly
    // "9999".
    for (int i = 0; i < 3; ++i) {
        app.Get<InputField>("Password")->SetText("9999");
        EnterAndWait(app);
    }
    ASSERT_EQ(app.CurrentPage(), "AdminLoginPage");
    expectTypingGoesTo("Password");
}

TEST(ScreensInUseTest, TypingAfterAFailedCheckReplacesTheTextAndTheErrorStaysUntilThen)
{
    for (const LoginPlace& place : kLoginPlaces) {
        SCOPED_TRACE(place.name);
        // A fresh app for each place keeps failed attempts from adding up across places; one
        // failure each stays below the three that lock or send back.
        AppHarness app;
        app.Seed();
        app.Boot();
        ASSERT_NO_FATAL_FAILURE(place.reach(app));
        const std::string page = app.CurrentPage();
        TypeKeys(app, place.wrong);
        EnterAndWait(app);
        auto* field = app.Get<InputField>("Password");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
        EXPECT_TRUE(field->IsFocused());
        // Anchor at 0 and caret at the end mean that everything is selected, for "9999" the range
        // 0 to 4. This selection is what makes the next typed character replace the old text.
        EXPECT_EQ(field->SelectionAnchor(), 0u);
        EXPECT_EQ(field->CaretPosition(), field->GetText().size()) << "the whole text is selected";

        app.H().StepSeconds(5);
        EXPECT_TRUE(app.IsShown("Error")) << "the message stays while nothing is typed";

        TypeKeys(app, place.right);
        // With the selection lost, the user login would hold "9999" followed by the right
        // password, and the Enter below would fail again.
        EXPECT_EQ(field->GetText(), place.right) << "the typing was added to the wrong password";
        EXPECT_FALSE(app.IsShown("Error"));
        EnterAndWait(app);
        EXPECT_EQ(app.CurrentPage(), place.after);
    }
}

TEST(ScreensInUseTest, WrongPasswordOnTheSimplifiedLoginPageIsReplacedByTheNextTyping)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    app.LogInFully();
    app.OpenSettings();
    app.Press("SimplifiedLoginButton");
    app.Settle();
    ASSERT_EQ(app.CurrentPage(), "SimplifiedLoginPage");
    // The password is asked for when simplified login is being switched on, so the toggle is set
    // first and given two frames before anything is typed.
    app.Get<platform::Toggle>("SimplifiedLoginButton")->SetIsOn(true);
    app.Step(2);
    app.Type("Password", kWrongAdminPassword, false);
    app.Press("ApplyButton");
    app.Step(4);
    auto* field = app.Get<InputField>("Password");
    ASSERT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->SelectionAnchor(), 0u);
    EXPECT_EQ(field->CaretPosition(), field->GetText().size());
    TypeKeys(app, kAdminPassword);
    EXPECT_EQ(field->GetText(), kAdminPassword);
    app.Press("ApplyButton");
    ASSERT_TRUE(app.StepUntil([&] { return app.CurrentPage() == "SettingsPage"; }, 60));
    // The setting itself is checked as well, since returning to the settings page alone would not
    // prove that it was applied.
    EXPECT_TRUE(SimplifiedLogin::IsPassword());
}

TEST(ScreensInUseTest, DuringTheAdministratorWaitTheLoginButtonLooksAndIsLocked)
{
    // Only the administrator checks have a timed wait. Three failures at the user login lead to
    // another page instead, so that place is left out.
    for (const LoginPlace& place : {kLoginPlaces[0], kLoginPlaces[2]}) {
        SCOPED_TRACE(place.name);
        AppHarness app;
        app.Seed();
        app.Boot();
        ASSERT_NO_FATAL_FAILURE(place.reach(app));
        for (int i = 0; i < 3; ++i) {
            // From the second round on this relies on the failed text being selected: the keys
            // replace it, so every attempt is the same wrong password.
            TypeKeys(app, kWrongAdminPassword);
            EnterAndWait(app);
        }
        auto* field = app.Get<InputField>("Password");
        auto* button = app.Get<Button>("LoginButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!\n10 Sek. warten");
        EXPECT_FALSE(field->Interactable());
        EXPECT_FALSE(button->Interactable());
        // Interactable() says only that the button is locked. The drawn alpha, the theme's colour
        // times the disabled tint, shows that it also looks locked.
        auto* look = button->GetGameObject().GetComponent<platform::Image>();
        EXPECT_FLOAT_EQ(look->DisplayedColor().a, theme::kPrimary.a * theme::ButtonColors().disabledColor.a)
            << "the button looks ready during the wait";

        // Once the ten seconds are over only the waiting line goes; the error line stays, as
        // nothing has been typed yet.
        app.H().StepSeconds(10);
        EXPECT_EQ(app.TextOf("Error"), "Ungültiges Passwort!");
        EXPECT_TRUE(field->Interactable());
        EXPECT_TRUE(button->Interactable());
        // The lock is lifted at once, but the colour is given 30 frames to return to its full
        // alpha before it is compared.
        app.Step(30);
        EXPECT_FLOAT_EQ(look->DisplayedColor().a, theme::kPrimary.a);
    }
}

TEST(ScreensInUseTest, MessagesUnderTheFieldDoNotMoveTheButtons)
{
    for (const LoginPlace& place : kLoginPlaces) {
        SCOPED_TRACE(place.name);
        AppHarness app;
        app.Seed();
        app.Boot();
        ASSERT_NO_FATAL_FAILURE(place.reach(app));
        // All three places have the login button; the cancel button is followed only on the panel.
        std::vector<std::string> buttons = {"LoginButton"};
        if (std::string(place.name) == "settings panel")
            buttons.push_back("CancelButton");
        // The layout is brought up to date first, otherwise the corners could still be those from
        // before the message appeared or went. The heights are later compared exactly, so even a
        // tiny shift fails.
        auto where = [&] {
            platform::Canvas::ForceUpdateCanvases();
            std::vector<float> ys;
            for (const auto& name : buttons)
                ys.push_back(app.Get<platform::RectTransform>(name)->GetWorldCorners()[0].y);
            return ys;
        };
        const auto clean = where();
        TypeKeys(app, place.wrong);
        EnterAndWait(app);
        ASSERT_TRUE(app.IsShown("Error"));
        EXPECT_EQ(where(), clean) << "with the message";
        TypeKeys(app, "x");
        ASSERT_FALSE(app.IsShown("Error"));
        EXPECT_EQ(where(), clean) << "after the message went";
        // One attempt has failed above, so two more make the three that bring the two-line
        // message. The user login is skipped, because its third failure leaves the page and there
        // would be no buttons to compare.
        if (std::string(place.wrong) == kWrongAdminPassword) {
            for (int i = 0; i < 2; ++i) {
                // The field holds just the "x" typed above; SetText overwrites it so that a full
                // wrong password is checked.
                app.Get<InputField>("Password")->SetText(kWrongAdminPassword);
                EnterAndWait(app);
            }
            ASSERT_EQ(app.TextOf("Error"), "Ungültiges Passwort!\n10 Sek. warten");
            EXPECT_EQ(where(), clean) << "with the two-line wait message";
        }
    }
}

TEST(ScreensInUseTest, EnterAppliesTheChangeOnceBothFieldsAgreeAndTheSettingsConfirmIt)
{
    struct Case {
        const char* name;
        const char* button;
        const char* password;
        bool simplifiedLogin;
        // A std::string, unlike the other texts, because the third case joins two messages with a
        // line break.
        std::string confirmation;
    };
    const Case cases[] = {
        {"user password", "UserPasswordButton", "4711", false, ChangePasswordPageScript::mcUserChanged},
        {"administrator password", "AdminPasswordButton", "Neu3rSchluessel", false,
            ChangePasswordPageScript::mcAdminChanged},
        {"administrator password, simplified login on", "AdminPasswordButton", "Neu3rSchluessel", true,
            ChangePasswordPageScript::mcAdminChanged + "\n" + ChangePasswordPageScript::mcSimplifiedLoginOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        app.Seed({{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"}});
        app.Boot();
        app.LogInFully();
        app.OpenSettings();
        // Simplified login is switched on beforehand, so that the password change has something to
        // switch off and the second line of the confirmation is due.
        if (c.simplifiedLogin) {
            app.Press("SimplifiedLoginButton");
            app.Settle();
            ASSERT_NO_FATAL_FAILURE(app.ApplySimplifiedLogin(kAdminPassword));
        }
        app.Press(c.button);
        app.Settle();
        // The page differs from case to case, so its name is remembered here and compared after
        // the refused Enter.
        const std::string page = app.CurrentPage();
        ASSERT_NE(page, "SettingsPage");

        TypeKeys(app, c.password);
        app.H().PressEnter();
        EXPECT_TRUE(app.Get<InputField>("RepeatPassword")->IsFocused()) << "Enter moves on to the repetition";
        // The repetition is one character too long, for instance "47119" against "4711", so a
        // single Backspace later makes the two agree.
        TypeKeys(app, std::string(c.password) + "9");
        app.Step(2);
        app.H().PressEnter();
        // Half a second gives a wrongly accepted change time to leave the page; checking at once
        // could miss it.
        app.H().StepSeconds(0.5);
        EXPECT_EQ(app.CurrentPage(), page) << "a repetition that differs is not applied";

        // Focus is given back without selecting the text. Backspace must remove only the final 9;
        // if everything were selected, the field would end up empty and the change would not be
        // applied.
        app.Get<InputField>("RepeatPassword")->ActivateInputField();
        app.H().PressKey(platform::Key::Backspace);
        app.Step(2);
        app.H().PressEnter();
        ASSERT_TRUE(app.StepUntil([&] { return app.CurrentPage() == "SettingsPage"; }, 120));
        app.Settle();
        EXPECT_TRUE(app.IsShown("NoticeBox"));
        EXPECT_EQ(app.TextOf("Notice"), c.confirmation);
        // Simplified login was never on in the first two cases. In the third this shows that the
        // new administrator password really switched it off, and that the notice did not just say
        // so.
        EXPECT_FALSE(SimplifiedLogin::IsPassword());
        app.H().StepSeconds(9);
        EXPECT_FALSE(app.IsShown("NoticeBox")) << "a short confirmation";
    }
}

TEST(ScreensInUseTest, CodePageCountsDownItsMinuteAndThenSaysTheCodeHasExpired)
{
    AppHarness app;
    // The second device is stored with the key "12", far too short to compute a code from; the
    // last part of the test opens it.
    app.Seed({{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"},
        {"Löwen Spielothek", "3", "KWO-0815", "12"}});
    app.Boot();
    app.LogInFully();
    constexpr int64_t kMinute = 60 * platform::kTicksPerSecond;
    auto& clock = app.H().Clock();
    // Ten seconds before the end of a minute.
    clock.SetUtcTicks((clock.UtcNowTicks() / kMinute + 1) * kMinute + 50 * platform::kTicksPerSecond);
    // The division drops the seconds and the +1 goes to the next full minute. A clock at 12:00:20
    // was set above to 12:01:50, which makes this 12:02:00. It stays fixed while the clock runs
    // on.
    const int64_t minuteEnd = (clock.UtcNowTicks() / kMinute + 1) * kMinute;

    // A name that matches no row presses nothing, and the page check then fails.
    auto open = [&](const std::string& name) {
        auto* list = app.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
        for (const auto& row : list->Rows())
            if (row->DeviceName->GetText() == name)
                row->DeviceButton->Press();
        app.Settle();
        ASSERT_EQ(app.CurrentPage(), "CodeInfoPage");
    };
    // Rounds up, so a started second counts in full: 8.3 s left gives 9 and 0.5 s gives 1. The
    // clock is read on every call because the slide to the page has already used some of the ten
    // seconds.
    auto secondsLeft = [&] {
        const int64_t left = minuteEnd - clock.UtcNowTicks();
        return static_cast<int>((left + platform::kTicksPerSecond - 1) / platform::kTicksPerSecond);
    };

    open("Merkur Disc");
    const std::string code = app.TextOf("Code");
    ASSERT_EQ(code.rfind("Code ", 0), 0u) << code;
    EXPECT_EQ(app.TextOf("CodeHint"), CodeInfoPageScript::ValidityText(secondsLeft()));
    // These waits add up to 7 s. Together with the opening slide they must stay inside the ten
    // seconds, or the next step would be given a negative time.
    for (double wait : {1.0, 1.0, 5.0}) {
        app.H().StepSeconds(wait);
        EXPECT_EQ(app.TextOf("CodeHint"), CodeInfoPageScript::ValidityText(secondsLeft()));
    }
    // The last second still counts as valid; the next minute does not.
    app.H().StepSeconds(
        static_cast<double>(minuteEnd - clock.UtcNowTicks()) / platform::kTicksPerSecond - 0.5);
    EXPECT_EQ(app.TextOf("CodeHint"), "noch 1 s gültig");
    // Half a second was left, so 0.6 s goes just 0.1 s into the next minute.
    app.H().StepSeconds(0.6);
    EXPECT_EQ(app.TextOf("CodeHint"), "Code abgelaufen – Seite neu öffnen");
    EXPECT_EQ(app.TextOf("Code"), code) << "the code stays the one of the opening";
    app.H().StepSeconds(30);
    EXPECT_EQ(app.TextOf("CodeHint"), "Code abgelaufen – Seite neu öffnen");

    // Opened again: a code of the new minute, valid again.
    app.Press("BackButton");
    app.Settle();
    open("Merkur Disc");
    // Only the word is looked for, since secondsLeft() still counts to the end of the old minute.
    // The expired text does not contain it.
    EXPECT_NE(app.TextOf("CodeHint").find("gültig"), std::string::npos);

    // No usable key: "Fehler!" and why.
    app.Press("BackButton");
    app.Settle();
    open("Löwen Spielothek");
    EXPECT_EQ(app.TextOf("Code"), "Fehler!");
    EXPECT_EQ(app.TextOf("CodeHint"), CodeInfoPageScript::mcNoUsableKey);
    // 61 s is sure to cross the end of a minute, yet the reason must stay: a code that never
    // existed cannot expire.
    app.H().StepSeconds(61);
    EXPECT_EQ(app.TextOf("CodeHint"), CodeInfoPageScript::mcNoUsableKey);
}

TEST(ScreensInUseTest, EmptyListSaysWhereDevicesComeFrom)
{
    for (bool withDevice : {false, true}) {
        SCOPED_TRACE(withDevice ? "one device" : "no devices");
        AppHarness app;
        if (withDevice)
            app.Seed({{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"}});
        else
            app.Seed();
        app.Boot();
        app.LogInFully();
        EXPECT_EQ(app.IsShown("EmptyHint"), !withDevice);
        // The wording is read in both rounds, even while the hint is hidden, so only its
        // visibility depends on the list.
        EXPECT_NE(app.TextOf("EmptyHint").find("Administrator"), std::string::npos);
        EXPECT_NE(app.TextOf("EmptyHint").find("Einstellungen"), std::string::npos);
    }
}

TEST(ScreensInUseTest, ListScrollsThreeRowsPerWheelNotchAndTabShowsTheFocusedRow)
{
    AppHarness app;
    DeviceInfoListPageScript* list = LogInToALongList(app);
    platform::ScrollRect* scroll = list->ScrollViewObj.Get();
    auto* canvas = app.Scene().Canvas->GetComponent<platform::Canvas>();
    const auto view = scroll->Viewport()->GetWorldCorners();
    // Pointer input is in screen coordinates while the corners are in world ones. The mean of two
    // opposite corners is the middle of the viewport, so the wheel turns over the list.
    const platform::Vector2 middle = canvas->CanvasToScreen((view[0] + view[2]) * 0.5f);

    const float top = scroll->Content()->AnchoredPosition().y;
    app.H().Input().PostMouseMove(middle);
    // A negative y turns the wheel down; the content then moves up, which shows as a larger
    // anchored y.
    app.H().Input().PostMouseWheel({0.f, -1.f});
    app.Step();
    EXPECT_NEAR(scroll->Content()->AnchoredPosition().y - top, 3.f * theme::kRowHeight, 0.5f);

    // Tab walks the rows; each one it reaches is in view.
    scroll->SetVerticalNormalizedPosition(1.f);
    platform::EventSystem* es = platform::EventSystem::Current();
    int rowsReached = 0;
    // Tab also stops at things that are not rows, so up to 40 presses are allowed for 20 rows.
    // Stopping at 20 of the 25 still goes past the rows that fit on the screen.
    for (int i = 0; i < 40 && rowsReached < 20; ++i) {
        app.H().PressTab();
        const auto selected = es->SelectedGameObject();
        if (!selected || !selected->GetComponent<DeviceInfoListElementScript>())
            continue;
        ++rowsReached;
        platform::Canvas::ForceUpdateCanvases();
        const auto row = selected->GetComponent<platform::RectTransform>()->GetWorldCorners();
        const auto port = scroll->Viewport()->GetWorldCorners();
        // Corner 0 is at the bottom and corner 1 at the top, so the two checks hold the row
        // between both edges of the viewport, with half a unit for rounding.
        EXPECT_GE(row[0].y, port[0].y - 0.5f) << selected->Name();
        EXPECT_LE(row[1].y, port[1].y + 0.5f) << selected->Name();
    }
    EXPECT_EQ(rowsReached, 20);
}

TEST(ScreensInUseTest, SettingsPanelKeepsTabAndEnterFromTheRowsBehindIt)
{
    AppHarness app;
    DeviceInfoListPageScript* list = LogInToALongList(app);
    platform::EventSystem* es = platform::EventSystem::Current();
    const platform::Ref<platform::GameObject> row(&list->Rows()[3]->GetGameObject());
    // The panel is opened while a row has the keyboard.
    es->SetSelectedGameObject(row);
    list->SettingsButton->Press();
    app.Step();
    ASSERT_TRUE(app.IsShown("AdminPasswordPanel"));
    const auto panel = app.Find("AdminPasswordPanel");
    // Having nothing selected counts as outside, so a Tab that drops the focus fails too.
    auto insidePanel = [&] {
        const auto selected = es->SelectedGameObject();
        return selected && selected->GetTransform().IsChildOf(panel->GetTransform());
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        app.H().PressTab();
        // Checked after every press, because a step onto a row behind could be followed by one
        // back into the panel.
        EXPECT_TRUE(insidePanel()) << (es->SelectedGameObject() ? es->SelectedGameObject()->Path()
                                                                : "nothing");
    }
    // Whatever held the keyboard behind the veil hears no Enter.
    es->SetSelectedGameObject(row);
    // On a row that still listened, Enter would open its code page; the page and the panel are
    // therefore both checked afterwards.
    app.H().PressEnter();
    app.Settle();
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_TRUE(app.IsShown("AdminPasswordPanel"));
}

TEST(ScreensInUseTest, OnlyAMinimisedWindowSendsTheAppToTheBackground)
{
    AppHarness app;
    app.Seed();
    app.Boot();
    app.LogInFully();
    // The pump gets the desktop window's own callbacks but no window: the test hands it SDL events
    // directly, so the real reactions run without a display.
    platform::SdlEventPump pump(nullptr, DesktopWindow::Callbacks(app.H().App(), nullptr), 540, 960);
    auto window = [&](SDL_WindowEventID event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(event);
        pump.Handle(e, app.H().Input());
        // The frame lets the app act on the event, and Settle() finishes any change of page before
        // the checks.
        app.Step();
        app.Settle();
    };
    // Another window takes the keyboard: the session goes on.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(app.H().App().IsPaused());
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(app.CurrentPage(), "DeviceInfoListPage");
    EXPECT_TRUE(app.Main().IsUserLoggedIn());

    // Minimised: in the background, and back on the user login.
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(app.H().App().IsPaused());
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(app.H().App().IsPaused());
    // Going to the background ends only the user's session, so the return is to the user login and
    // not to the administrator's.
    EXPECT_EQ(app.CurrentPage(), "UserLoginPage");
    EXPECT_FALSE(app.Main().IsUserLoggedIn());

    // Closing ends the program; the window going away with it is no trip
    // to the background.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit has to be handled before the window is hidden, as that order is what marks the
    // hiding as part of closing.
    pump.Handle(quit, app.H().Input());
    window(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_TRUE(app.H().App().QuitRequested());
    EXPECT_FALSE(app.H().App().IsPaused());
}

} // namespace
} // namespace kwo::test
