// The change-password page: what the validation loop says about the rule
// and the repetition while the user types, the failure state after a
// password that cannot be stored, the first-run set-up without cancel
// buttons, and a new administrator password that keeps the devices readable
// and ends the simplified login.
#include "screens/ScreenScene.h"

#include "screens/account/AdminLoginPageScript.h"
#include "screens/account/ChangePasswordPageScript.h"
#include "screens/account/UserLoginPageScript.h"
#include "store/Device.h"

namespace kwo::screens_test {
namespace {

// Compared with the label text character by character, tags included, so a change to the page's
// wording or markup has to be repeated here.
constexpr const char* kUserRule = "Länge > 3,<s>1111</s>,<s>1234</s>,...";
constexpr const char* kAdminRule = "[0-9][A-Z][a-z] Länge > 7";
constexpr const char* kMismatch = "Passwörter unterschiedlich!";
constexpr const char* kFailed = "Passwortänderung fehlgeschlagen!";

// mScene stays null until a test creates its scene, because the tests start from different
// SceneOptions. The non-static helpers dereference it, so they may be called only after that.
class ChangePasswordPageTest : public ::testing::Test {
protected:
    ChangePasswordPageScript* Page(const Ref<GameObject>& page)
    {
        return mScene->PageScript<ChangePasswordPageScript>(page);
    }
    // The message under the fields, "" while hidden.
    static std::string Message(const ChangePasswordPageScript& page)
    {
        // A hidden label and a shown label without text both give "", so an expected "" means that
        // the user reads nothing, not that the label is inactive.
        return IsShown(page.Error) ? page.Error->GetText() : std::string();
    }
    // Sets the texts without moving the focus. The message and the apply button follow in later
    // frames, so step the scene before reading them.
    static void Fill(ChangePasswordPageScript& page, std::string_view fresh, std::string_view repeat)
    {
        page.NewPassword->SetText(fresh);
        page.RepeatPassword->SetText(repeat);
    }
    // Needs valid, equal texts and a few stepped frames beforehand, or the button is still
    // disabled. The ASSERT leaves this helper but not the calling test, so callers check the
    // resulting page themselves.
    void Apply(ChangePasswordPageScript& page)
    {
        ASSERT_TRUE(page.ApplyButton->Interactable());
        page.ApplyButton->Press();
        // The password is stored some frames after the press, behind the wait message. These
        // frames let that happen before Settle deals with the page change that follows.
        mScene->Step(4);
        mScene->Settle();
    }

    std::unique_ptr<ScreenScene> mScene;
};

TEST_F(ChangePasswordPageTest, ValidationExplainsTheRuleAndTheRepetition)
{
    // The same texts are judged differently depending on where the focus is: "4711" with "47"
    // shows no message while the repetition is being typed, but the mismatch once both fields are
    // left.
    enum class Focus { NONE, NEW, REPEAT };
    struct Case {
        const char* label;
        bool admin;
        const char* fresh;
        const char* repeat;
        Focus focus;
        const char* message; // "" = hidden
        bool applyEnabled;
    };
    // While the repetition has the focus, it is compared as a beginning of the password: "47" fits
    // "4711", "48" differs at the second character, and "47111" has five characters against four.
    // A missing message does not mean the password may be applied: three rows expect "" with the
    // button still disabled.
    const Case cases[] = {
        {"user rule: too short", false, "12", "12", Focus::NONE, kUserRule, false},
        {"user rule: one digit four times", false, "1111", "1111", Focus::NONE, kUserRule, false},
        {"user rule: ascending run", false, "12345", "12345", Focus::NEW, kUserRule, false},
        {"user rule: empty", false, "", "", Focus::NONE, kUserRule, false},
        {"admin rule: no capital, no digit", true, "abcdefghij", "abcdefghij", Focus::NONE, kAdminRule,
            false},
        {"typing the repetition: empty so far", false, "4711", "", Focus::REPEAT, "", false},
        {"typing the repetition: right so far", false, "4711", "47", Focus::REPEAT, "", false},
        {"typing the repetition: wrong character", false, "4711", "48", Focus::REPEAT, kMismatch, false},
        {"typing the repetition: longer than the password", false, "4711", "47111", Focus::REPEAT, kMismatch,
            false},
        {"editing the password above a shorter repetition", false, "47119", "4711", Focus::NEW, "", false},
        {"left with a beginning only", false, "4711", "47", Focus::NONE, kMismatch, false},
        {"user: equal and valid", false, "4711", "4711", Focus::NONE, "", true},
        {"admin: equal and valid", true, "Neu1Passwort", "Neu1Passwort", Focus::REPEAT, "", true},
    };
    // One scene serves all rows, so each pass has to close the page it opened; otherwise the next
    // row would start with old texts and focus.
    mScene = std::make_unique<ScreenScene>();
    mScene->Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Ref<GameObject> pageTemplate = c.admin ? mScene->mChangeAdmin : mScene->mChangeUser;
        mScene->Open(pageTemplate);
        ChangePasswordPageScript* page = Page(pageTemplate);
        ASSERT_NE(page, nullptr);
        Fill(*page, c.fresh, c.repeat);
        // The first field has the keyboard as the page opens; NONE is the
        // user having left both.
        if (c.focus == Focus::NONE)
            page->NewPassword->DeactivateInputField(false);
        if (c.focus == Focus::NEW)
            page->NewPassword->ActivateInputField();
        // Nothing deactivates the first field here; the row relies on the activation of the second
        // one to take the keyboard over.
        if (c.focus == Focus::REPEAT)
            page->RepeatPassword->ActivateInputField();
        // Message and button are brought up to date by frames, and the mismatch appears a frame
        // after both fields are left, so reading them right after Fill would show an older state.
        mScene->Step(3);
        EXPECT_EQ(Message(*page), c.message);
        EXPECT_EQ(page->ApplyButton->Interactable(), c.applyEnabled);
        // The comma makes both calls one statement under the if. With a semicolon in its place,
        // the second call would run for the NONE rows too.
        if (c.focus != Focus::NONE)
            page->NewPassword->DeactivateInputField(false), page->RepeatPassword->DeactivateInputField(false);
        // The password exists, so there is a way back.
        ASSERT_TRUE(page->CancelButton->GetGameObject().ActiveSelf());
        page->CancelButton->Press();
        mScene->Settle();
        // Removal is what gives the next row a new clone with empty fields, even when it opens the
        // same template again.
        EXPECT_FALSE(mScene->Switcher().GetPageClone(pageTemplate)) << "cancel removes the page";
    }
}

// An unfinished repetition counts as a mismatch once neither field has the focus. Going from one
// field to the other passes through such a moment, and the page has to wait it out.
TEST_F(ChangePasswordPageTest, MovingBetweenTheFieldsDoesNotFlashTheMismatch)
{
    mScene = std::make_unique<ScreenScene>();
    mScene->Settle();
    mScene->Open(mScene->mChangeUser);
    ChangePasswordPageScript* page = Page(mScene->mChangeUser);
    page->NewPassword->ActivateInputField();
    page->NewPassword->SetText("4711");
    mScene->Step(2);
    EXPECT_EQ(Message(*page), "");

    // Focus leaves the first field and reaches the second a frame later.
    page->NewPassword->DeactivateInputField(true);
    // In this frame no field has the focus and the texts are "4711" and "", which would be a
    // mismatch if the page judged them at once.
    mScene->Step(1);
    page->RepeatPassword->ActivateInputField();
    // Each frame is checked by itself, because a message that came up for a single frame would be
    // missed by one look at the end.
    for (int i = 0; i < 3; ++i) {
        mScene->Step(1);
        EXPECT_EQ(Message(*page), "") << "frame " << i;
    }
    page->RepeatPassword->SetText("47");
    mScene->Step(2);
    EXPECT_EQ(Message(*page), "");

    // Leaving both fields with different texts: the mismatch shows a frame later.
    page->RepeatPassword->DeactivateInputField(true);
    mScene->Step(2);
    EXPECT_EQ(Message(*page), kMismatch);
    EXPECT_TRUE(mScene->Screenshot("ChangeUserPasswordPage-mismatch"));
}

TEST_F(ChangePasswordPageTest, PasswordThatCannotBeStoredShowsTheFailureUntilAFieldChanges)
{
    // Without a login there is no master cipher, so no user password can be stored.
    mScene = std::make_unique<ScreenScene>();
    mScene->Settle();
    // With a master cipher the change would succeed, and the rest of the test would not reach the
    // failure.
    ASSERT_FALSE(Crypt::IsInitialized());
    mScene->Open(mScene->mChangeUser);
    ChangePasswordPageScript* page = Page(mScene->mChangeUser);
    // The text satisfies the user rule and both fields agree, so validation cannot be the cause of
    // the failure expected below.
    Fill(*page, "5821", "5821");
    mScene->Step(2);
    ASSERT_TRUE(page->ApplyButton->Interactable());

    // Press goes through the button, while the direct call that follows goes straight to the
    // handler, so the handler itself has to ignore a repeated request.
    page->ApplyButton->Press();
    // A second press while the first is storing does nothing.
    page->OnApplyButton();
    EXPECT_EQ(Message(*page), "Bitte warten!");
    // Validation finds equal, valid texts here, for which it would normally show nothing. It must
    // not clear the wait message while the password is being stored.
    mScene->Step(1);
    EXPECT_EQ(Message(*page), "Bitte warten!") << "the message stays up while the store waits";
    mScene->Step(4);
    EXPECT_EQ(Message(*page), kFailed);
    // The texts still satisfy the rule, so it is the remembered failure that keeps the button
    // disabled.
    EXPECT_FALSE(page->ApplyButton->Interactable());
    EXPECT_EQ(mScene->CurrentName(), "ChangeUserPasswordPage");
    // The default scene starts with both passwords stored, so this one was there before the
    // attempt.
    EXPECT_TRUE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::USER))
        << "a failed change must not lose the stored password";

    // The text ends up as it was, with no frame in between. The failure therefore has to be
    // cleared by the change itself; comparing the texts once a frame would see no difference.
    page->RepeatPassword->SetText("582");
    page->RepeatPassword->SetText("5821");
    mScene->Step(2);
    EXPECT_EQ(Message(*page), "");
    EXPECT_TRUE(page->ApplyButton->Interactable());
}

TEST_F(ChangePasswordPageTest, FirstRunSetsBothPasswordsWithoutAWayBack)
{
    SceneOptions options;
    // Without stored passwords the scene starts on the administrator's change page instead of the
    // login page.
    options.passwords = false;
    mScene = std::make_unique<ScreenScene>(std::move(options));
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "ChangeAdminPasswordPage");
    EXPECT_EQ(mScene->Header(), "Administrator");
    ChangePasswordPageScript* admin = Page(mScene->mChangeAdmin);
    EXPECT_FALSE(admin->CancelButton->GetGameObject().ActiveSelf());
    mScene->Step(2);
    EXPECT_EQ(Message(*admin), kAdminRule) << "the rule shows before anything is typed";
    EXPECT_TRUE(mScene->Screenshot("ChangeAdminPasswordPage"));
    // Thirteen characters with a digit, capitals and small letters, which satisfies the
    // administrator rule of more than seven.
    Fill(*admin, "Erst1Passwort", "Erst1Passwort");
    mScene->Step(2);
    // Storing this password leads on to the user's change page by itself; the test does not open
    // that page.
    Apply(*admin);

    ASSERT_EQ(mScene->CurrentName(), "ChangeUserPasswordPage");
    EXPECT_EQ(mScene->Header(), "Benutzer");
    ChangePasswordPageScript* user = Page(mScene->mChangeUser);
    EXPECT_FALSE(user->CancelButton->GetGameObject().ActiveSelf());
    mScene->Step(2);
    EXPECT_TRUE(mScene->Screenshot("ChangeUserPasswordPage"));
    // Four digits that are neither one digit repeated nor an ascending run, so the user rule
    // accepts them.
    Fill(*user, "2580", "2580");
    mScene->Step(2);
    Apply(*user);

    // The set-up ends on the device list without passing through either login page.
    EXPECT_EQ(mScene->CurrentName(), "DeviceInfoListPage");
    EXPECT_TRUE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::ADMIN));
    EXPECT_TRUE(PasswordListManagerScript::Instance()->PasswordExists(PasswordType::USER));
}

TEST_F(ChangePasswordPageTest, NewAdminPasswordKeepsDevicesReadableAndEndsTheSimplifiedLogin)
{
    SceneOptions options;
    // The stored simplified password is the valid administrator password, so the scene logs in
    // without typing. That login provides the master cipher which the test needs before it adds a
    // device.
    options.simplifiedPassword = kAdminPassword;
    mScene = std::make_unique<ScreenScene>(std::move(options));
    mScene->Step(6);
    mScene->Settle();
    ASSERT_EQ(mScene->CurrentName(), "UserLoginPage") << "logged in by the simplified login";
    ASSERT_TRUE(Crypt::IsInitialized());
    DeviceListManagerScript::Instance()->AddDevice(
        std::make_shared<Device>("Novoline Ü", "12", "ID0012", "00112233445566778899AABBCCDDEEFF"));
    // Held as a separate string, so the later check compares with the value from before the
    // change, whatever happens to the device object.
    const std::string codeBefore = DeviceListManagerScript::Instance()->GetDeviceList()[0]->GetCode();

    mScene->Open(mScene->mChangeAdmin);
    ChangePasswordPageScript* page = Page(mScene->mChangeAdmin);
    Fill(*page, "Neu1Passwort", "Neu1Passwort");
    mScene->Step(2);
    Apply(*page);

    EXPECT_EQ(mScene->CurrentName(), "UserLoginPage");
    // The simplified login held the previous administrator password, which would be refused at the
    // next start, so the change has to remove it.
    EXPECT_FALSE(SimplifiedLogin::IsPassword());
    // The list is fetched again after the change, and at() throws if it came back empty, where
    // operator[] would read past the end.
    const auto& device = DeviceListManagerScript::Instance()->GetDeviceList().at(0);
    EXPECT_EQ(device->DeviceName(), "Novoline Ü");
    EXPECT_EQ(device->PlaceNr(), "12");
    EXPECT_EQ(device->GetCode(), codeBefore);
    EXPECT_TRUE(
        PasswordListManagerScript::Instance()->GetPassword(PasswordType::ADMIN)->IsEqual("Neu1Passwort"));
    EXPECT_EQ(device->DeviceName(), "Novoline Ü") << "the new password unlocks the same data";
}

} // namespace
} // namespace kwo::screens_test
