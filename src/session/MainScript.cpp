/*
 * Keeps the state of the three nested logins (administrator, user, settings) and moves between
 * pages to match. A login needs the level above it, checks the password, sets its flag and
 * switches the page; a logout clears its own flag and those below it. Init chooses the entry page,
 * at once or through a coroutine while a page slide is running. Once msAppLockedFlag is set, Init
 * and ShowErrorDialog return without doing anything.
 */
#include "session/MainScript.h"

#include "i18n/InternationalizationScript.h"

#include "platform/base/Log.h"
#include "platform/base/Secret.h"
#include "platform/base/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRuntime.h"
#include "session/DeviceListManagerScript.h"
#include "session/IntegrityCheck.h"
#include "session/PageNames.h"
#include "session/PasswordListManagerScript.h"
#include "store/Crypt.h"
#include "store/SimplifiedLogin.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIBreakIfNew.h"
#include "ui/PageSwitchScript.h"

#include <stdexcept>

#include <utility>

namespace kwo {

namespace {

PageSwitchScript* Switcher()
{
    return PageSwitchScript::MainSwitcher();
}

void SwitchTo(const MainScript::ObjRef& page)
{
    if (auto* pss = Switcher())
        pss->Switch(page);
}

void BackToAndRemove(const MainScript::ObjRef& page)
{
    if (auto* pss = Switcher())
        pss->BackToAndRemove(page);
}

// Null when there is no manager; the login methods count that as a wrong password.
std::shared_ptr<Password> StoredPassword(PasswordType type)
{
    auto* manager = PasswordListManagerScript::Instance();
    return manager ? manager->GetPassword(type) : nullptr;
}

// InitNow answers false by deleting the stored lists, so the password manager has to exist before
// Init is run.
bool BothPasswordsExist()
{
    auto* manager = PasswordListManagerScript::Instance();
    return manager && manager->PasswordExists(PasswordType::ADMIN)
        && manager->PasswordExists(PasswordType::USER);
}

} // namespace

MainScript::MainScript() = default;

void MainScript::Update()
{
    // InitCoR advances through this call, so a put-off Init makes no progress unless Update runs.
    mCors->Update(UpdateType::NORMAL);
}

void MainScript::OnDestroy()
{
    BaseSingletonScript::OnDestroy();
    mCors->Dispose();
}

void MainScript::WireScene(const ObjRef& pageTemplates, platform::Ref<platform::Text> pageHeader,
    ObjRef errorDialog, platform::Ref<platform::Text> errorDialogText)
{
    // A missing template throws here, during wiring, instead of showing up later as a switch to an
    // empty page. Without any templates the first lookup already throws.
    const auto page = [&](std::string_view name) {
        ObjRef found = pageTemplates ? pageTemplates->Find(name) : ObjRef();
        if (!found)
            throw std::logic_error("MainScript: page template " + std::string(name) + " missing");
        return found;
    };
    AdminLoginPage = page(page_names::AdminLoginPage);
    UserLoginPage = page(page_names::UserLoginPage);
    ChangeAdminPasswordPage = page(page_names::ChangeAdminPasswordPage);
    ChangeUserPasswordPage = page(page_names::ChangeUserPasswordPage);
    DeviceInfoListPage = page(page_names::DeviceInfoListPage);
    SettingsPage = page(page_names::SettingsPage);
    PageHeader = std::move(pageHeader);
    ErrorDialog = std::move(errorDialog);
    ErrorDialogText = std::move(errorDialogText);
}

void MainScript::Awake()
{
    BaseSingletonScript::Awake();
    // A refused second instance must not hide a dialog that the registered one may be showing.
    if (!IsRegisteredInstance())
        return;
    ShowErrorDialog(false, "");
}

void MainScript::Start()
{
    if (IsRegisteredInstance())
        Init();
}

bool MainScript::IsAdminLoginWait() const
{
    return mAdminLoginWaitTime > static_cast<float>(platform::Time::RealtimeSinceStartup());
}

void MainScript::SetPageHeader(std::string_view desc)
{
    // The pages name their header in German; the table has it in the
    // user's language.
    if (PageHeader)
        PageHeader->SetText(InternationalizationScript::TranslateLiteral(desc));
}

std::string MainScript::PageHeaderText() const
{
    return PageHeader ? std::string(PageHeader->GetText()) : std::string();
}

void MainScript::ShowErrorDialog(bool showFlag, std::string_view errorText)
{
    // A locked app keeps its lock message: later calls can neither hide the dialog nor change its
    // text.
    if (msAppLockedFlag)
        return;
    if (ErrorDialogText)
        ErrorDialogText->SetText(InternationalizationScript::TranslateLiteral(errorText));
    if (ErrorDialog)
        ErrorDialog->SetActive(showFlag);
}

bool MainScript::IsErrorDialogShown() const
{
    return ErrorDialog && ErrorDialog->ActiveSelf();
}

std::string MainScript::ErrorDialogMessage() const
{
    return ErrorDialogText ? std::string(ErrorDialogText->GetText()) : std::string();
}

// Shared by AdminLogin and SettingsLogin, so both use up the same attempts and a wait earned in
// one blocks the other. If the maximum were 3, two wrong passwords would give FAILED, and the
// third FAILED_WAIT and start the wait.
LoginResultType MainScript::AdminPasswordLogin(std::string_view passwordString)
{
    const float now = static_cast<float>(platform::Time::RealtimeSinceStartup());
    // Returns before the password is looked at, so during the wait even the right one is refused,
    // and the attempt is not counted.
    if (mAdminLoginWaitTime > now)
        return LoginResultType::FAILED_WAIT;

    auto admin = StoredPassword(PasswordType::ADMIN);
    if (admin && admin->IsEqual(passwordString)) {
        mAdminPasswordFailedCount = 0;
        return LoginResultType::SUCCEEDED;
    }

    ++mAdminPasswordFailedCount;
    if (mAdminPasswordFailedCount < mcMaxLoginFailedCount)
        return LoginResultType::FAILED;
    // Starts the next round with the full number of attempts once the wait is over.
    mAdminPasswordFailedCount = 0;
    // Read the clock anew: the check above spent a key derivation, and the
    // wait is owed in full from now on.
    mAdminLoginWaitTime
        = static_cast<float>(platform::Time::RealtimeSinceStartup()) + mcAdminLoginWaitDuration;
    return LoginResultType::FAILED_WAIT;
}

LoginResultType MainScript::AdminLogin(std::string_view passwordString)
{
    // An empty entry fails here without using up an attempt.
    if (mAdminLoggedInFlag || passwordString.empty())
        return LoginResultType::FAILED;
    const LoginResultType result = AdminPasswordLogin(passwordString);
    if (result != LoginResultType::SUCCEEDED)
        return result;
    mAdminLoggedInFlag = true;
    SwitchTo(UserLoginPage);
    return LoginResultType::SUCCEEDED;
}

void MainScript::AdminLogout()
{
    Crypt::Dispose();
    if (!mAdminLoggedInFlag)
        return;
    // The flags are cleared before Init because InitNow sets two of them again when a password is
    // missing; clearing them afterwards would undo that.
    mAdminLoggedInFlag = false;
    mUserLoggedInFlag = false;
    mSettingsLoggedInFlag = false;
    Init();
    ForgetShownText();
}

void MainScript::ForgetShownText()
{
    // The texts go first, so that the stack wipe also covers what this call leaves behind.
    platform::UiRuntime::ForgetCurrentAppTexts();
    // Deeper than any frame of the app's own call chains.
    platform::WipeStackBelow(256 * 1024);
}

LoginResultType MainScript::UserLogin(std::string_view passwordString)
{
    if (mUserLoggedInFlag || !mAdminLoggedInFlag || passwordString.empty())
        return LoginResultType::FAILED;

    auto user = StoredPassword(PasswordType::USER);
    if (user && user->IsEqual(passwordString)) {
        mUserPasswordFailedCount = 0;
        mUserLoggedInFlag = true;
        SwitchTo(DeviceInfoListPage);
        return LoginResultType::SUCCEEDED;
    }

    // Using up the attempts ends the administrator login too, yet the result is still FAILED; the
    // notice tells the reason. The count outlives an AdminLogout from elsewhere, so logging in
    // anew as administrator gives no fresh attempts.
    ++mUserPasswordFailedCount;
    if (mUserPasswordFailedCount >= mcMaxLoginFailedCount) {
        mUserPasswordFailedCount = 0;
        // Set first: the logout brings the administrator login up, which shows it.
        mLoginNotice = mcUserLoginsUsedUp;
        AdminLogout();
    }
    return LoginResultType::FAILED;
}

std::string MainScript::TakeLoginNotice()
{
    // Reading clears the notice, so it is handed out once and a second call gets an empty text.
    return std::exchange(mLoginNotice, std::string());
}

void MainScript::UserLogout()
{
    if (!mUserLoggedInFlag)
        return;
    // The administrator login stays, so the user password alone is enough to come back.
    mUserLoggedInFlag = false;
    mSettingsLoggedInFlag = false;
    BackToAndRemove(UserLoginPage);
}

LoginResultType MainScript::SettingsLogin(std::string_view passwordString)
{
    if (mSettingsLoggedInFlag || !mUserLoggedInFlag || passwordString.empty())
        return LoginResultType::FAILED;
    // Asks for the administrator password again, although that login already holds.
    const LoginResultType result = AdminPasswordLogin(passwordString);
    if (result != LoginResultType::SUCCEEDED)
        return result;
    mSettingsLoggedInFlag = true;
    SwitchTo(SettingsPage);
    return LoginResultType::SUCCEEDED;
}

void MainScript::SettingsLogout()
{
    if (!mSettingsLoggedInFlag)
        return;
    mSettingsLoggedInFlag = false;
    BackToAndRemove(DeviceInfoListPage);
}

void MainScript::DeleteAllData()
{
    if (auto* devices = DeviceListManagerScript::Instance())
        devices->DeleteDeviceList();
    if (auto* passwords = PasswordListManagerScript::Instance())
        passwords->DeletePasswordList();
    Crypt::Dispose();
}

void MainScript::LockApp(std::string_view text)
{
    Crypt::Dispose();
    if (auto* pss = Switcher())
        pss->RemoveAllPages(true);
    // The dialog must be shown before the flag is set, since ShowErrorDialog returns at once in a
    // locked app and the message would not appear.
    ShowErrorDialog(true, text);
    msAppLockedFlag = true;
}

void MainScript::Init()
{
    if (msAppLockedFlag)
        return;
    auto* pss = Switcher();
    if (!pss)
        return;
    // InitNow rearranges the pages, so during a slide the decision is left to the coroutine.
    if (!pss->IsSwitched()) {
        mInitCor = mCors->StartCoroutine(
            CoroutineBody::Bind(platform::Ref<MainScript>(this), &MainScript::InitCoR));
        return;
    }
    // An earlier decision still waiting for its slide is stale now: run
    // later, it would undo whatever the pages did after this one.
    if (mInitCor) {
        mCors->StopCoroutine(mInitCor);
        mInitCor.reset();
    }
    InitNow();
}

CorRunner MainScript::InitCoR()
{
    // A later call replaces an earlier one that is still waiting.
    co_yield YIBreakIfNew("InitCoR");
    while (Switcher() && !Switcher()->IsSwitched())
        co_yield nullptr;
    // The lock may have come while this was waiting, and LockApp does not stop the coroutine;
    // without this test a page would open in the locked app.
    if (!msAppLockedFlag && Switcher())
        InitNow();
}

// Needs a switcher; both callers check for it first.
void MainScript::InitNow()
{
    auto* pss = Switcher();

    if (BothPasswordsExist()) {
        pss->BackToAndRemove(AdminLoginPage);
        pss->Switch(AdminLoginPage);
        return;
    }

    // One missing password is enough to get here: a setup broken off after the administrator
    // password starts over with empty lists.
    DeleteAllData();
    pss->RemoveAllPages(true);
    pss->Switch(ChangeAdminPasswordPage);
    // RemoveAllPages has just emptied the history, so the pages behind the password page are put
    // there by hand; the order of the calls matters.
    pss->SetPreviousPage(AdminLoginPage);
    pss->SetPreviousPage(UserLoginPage);
    pss->SetPreviousPage(DeviceInfoListPage);
    pss->SetPreviousPage(ChangeUserPasswordPage);
    // There is no password to ask for yet, so both logins count as done. Otherwise SettingsLogin
    // would refuse and the logouts would return early.
    mAdminLoggedInFlag = true;
    mUserLoggedInFlag = true;
}

void MainScript::OnApplicationPause(bool paused)
{
    if (!IsRegisteredInstance())
        return;
    if (!paused) {
        // The reason goes to the log; the user sees the fixed lock message.
        if (auto reason = IntegrityCheck::Run()) {
            platform::Log::Error("integrity check failed: " + *reason);
            LockApp(IntegrityCheck::mcLockMessage);
        }
        return;
    }
    if (SimplifiedLogin::IsPassword() || mSettingsLoggedInFlag)
        return;
    // During first setup the user flag is set without a stored password, and a logout would lead
    // to a login that nobody could pass.
    if (BothPasswordsExist())
        UserLogout();
}

} // namespace kwo
