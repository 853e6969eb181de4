// The session controller: owns the login state of the app, the shared page
// header and the error dialog.
//
// Three nested logins, each a flag: administrator (the administrator
// password unlocks the master cipher), user (the daily password, opens the
// device list) and settings (the administrator password once more, opens
// the settings). The controller checks the passwords through the password
// store, counts failures, refuses administrator checks for 10 seconds after
// three wrong ones, decides at start-up between the first-run set-up and
// the administrator login, logs out on request and when the app goes to the
// background, wipes all data on request, and can lock the app for the rest
// of the process behind the error dialog.
//
// Pages reach it as MainScript::Instance(). The start-up component keeps it
// disabled until the permissions are granted; Init runs when it is first
// enabled. Main thread only; the password checks block it for the key
// derivation, so callers let "Bitte warten!" be drawn first.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "session/LoginResultType.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"
#include "util/BaseSingletonScript.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kwo {

class MainScript : public BaseSingletonScript<MainScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    // ---- set in the scene ----
    ObjRef ChangeAdminPasswordPage;
    ObjRef ChangeUserPasswordPage;
    ObjRef AdminLoginPage;
    ObjRef UserLoginPage;
    ObjRef SettingsPage;
    ObjRef DeviceInfoListPage;
    platform::Ref<platform::Text> PageHeader;
    ObjRef ErrorDialog;
    platform::Ref<platform::Text> ErrorDialogText;

    // Wires the fields above: the page templates are the children of
    // `pageTemplates` with the names of page_names. The app's main scene and
    // the test scenes all wire the controller here, so a page it gains is
    // wired in one place. Throws std::logic_error naming a missing template.
    void WireScene(const ObjRef& pageTemplates, platform::Ref<platform::Text> pageHeader, ObjRef errorDialog,
        platform::Ref<platform::Text> errorDialogText);

    static constexpr int32_t mcMaxLoginFailedCount = 3;
    // What the administrator login says after the user passwords ran out.
    inline static const std::string mcUserLoginsUsedUp = "3 × falsches Benutzer-Passwort – neu anmelden";
    static constexpr float mcAdminLoginWaitDuration = 10.0f;

    static bool IsAppLocked() { return msAppLockedFlag; }
    bool IsAdminLoginWait() const;
    bool IsAdminLoggedIn() const { return mAdminLoggedInFlag; }
    bool IsUserLoggedIn() const { return mUserLoggedInFlag; }
    bool IsLoggedInSettings() const { return mSettingsLoggedInFlag; }
    int32_t AdminPasswordFailedCount() const { return mAdminPasswordFailedCount; }
    int32_t UserPasswordFailedCount() const { return mUserPasswordFailedCount; }

    void SetPageHeader(std::string_view desc);
    // The header text as shown (for tests and the tour).
    std::string PageHeaderText() const;
    void ShowErrorDialog(bool showFlag, std::string_view errorText);
    bool IsErrorDialogShown() const;
    std::string ErrorDialogMessage() const;

    [[nodiscard]] LoginResultType AdminLogin(std::string_view passwordString);
    void AdminLogout();
    [[nodiscard]] LoginResultType UserLogin(std::string_view passwordString);
    void UserLogout();
    [[nodiscard]] LoginResultType SettingsLogin(std::string_view passwordString);
    void SettingsLogout();
    void DeleteAllData();
    // Why the app last fell back to the administrator login on its own
    // (none when the user logged out); reading it clears it.
    [[nodiscard]] std::string TakeLoginNotice();
    // Drops what a session's screens showed and memory still holds once they
    // are gone: the renderers' text pictures and what deeper calls left on
    // the stack (freed blocks are wiped by the program's allocator). Run when
    // the administrator logs out and when the administrator login page has
    // slid in, the pages behind it removed.
    static void ForgetShownText();
    // Locks the app for the rest of its run behind the error dialog (this
    // app only: another app in the same process goes on).
    void LockApp(std::string_view text);
    // The start-up decision: administrator login, or the first-run set-up
    // when a password is missing. While the page switcher is still sliding
    // it waits for the slide to end: the first-run history is built on the
    // current page, and a queued switch is not current yet.
    void Init();

    MainScript();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    KWO_SCENE_FIELDS(MainScript, BaseSingletonScript<MainScript>, ChangeAdminPasswordPage,
        ChangeUserPasswordPage, AdminLoginPage, UserLoginPage, SettingsPage, DeviceInfoListPage, PageHeader,
        ErrorDialog, ErrorDialogText)

private:
    friend struct MainScriptTestAccess;

    LoginResultType AdminPasswordLogin(std::string_view passwordString);
    void InitNow();
    CorRunner InitCoR();

    static inline platform::PerApp<bool> msAppLockedFlag;

    bool mAdminLoggedInFlag = false;
    bool mUserLoggedInFlag = false;
    bool mSettingsLoggedInFlag = false;
    int32_t mAdminPasswordFailedCount = 0;
    int32_t mUserPasswordFailedCount = 0;
    float mAdminLoginWaitTime = 0.0f;
    std::string mLoginNotice;
    OwnedScheduler mCors;
    // The start-up decision waiting for a slide to end, if any.
    CorpPtr mInitCor;
};

} // namespace kwo
