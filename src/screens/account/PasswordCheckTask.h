// The password check behind the login pages and the administrator password
// panel, written once so the three places cannot drift apart: it takes the
// busy mark, locks the field and shows "Bitte warten!" for two frames (the
// key derivation blocks the main thread, so the message must be on screen
// first), hands the password to the session controller and shows the
// outcome. Where wrong administrator passwords lock the login for a while,
// the field stays locked until the wait is over. After a failure the field
// takes the keyboard again with the typed text selected, so the next try
// replaces it instead of adding to it.
#pragma once

#include "platform/base/Secret.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "session/Forward.h"
#include "session/LoginResultType.h"
#include "tasks/CorRunner.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {

struct PasswordCheckTask {
    // Locks or unlocks the field and its button together.
    static void SetLocked(const platform::Ref<platform::InputField>& field,
        const platform::Ref<platform::Button>& button, bool locked);
    // Gives the field the keyboard with its whole text selected, unless
    // something else has taken the keyboard meanwhile (another page, after
    // the check led there).
    static void SelectForRetry(const platform::Ref<platform::InputField>& field);

    using Check = LoginResultType (MainScript::*)(std::string_view);

    // The busy mark: a second check started while one runs ends at once.
    std::string mBusyName{};
    platform::Ref<platform::InputField> mField{};
    // The page's "Anmelden" button, locked whenever the field is, so it
    // does not look ready while nothing can be typed.
    platform::Ref<platform::Button> mButton{};
    platform::Ref<platform::Text> mError{};
    Check mCheck = nullptr;
    // A pause (real seconds) between locking the field and the wait message;
    // none when zero.
    float mPauseBeforeCheck = 0.f;
    // Whether a wrong password may lock the login: then the field stays
    // locked for as long as the session controller says so.
    bool mLockoutFlag = false;
    // Hidden after a successful check, as the task's last act (hiding may
    // dispose the scheduler the task runs on).
    platform::Ref<platform::GameObject> mHideOnSuccess{};

    // The task body; the password is wiped as soon as the check has used it.
    static CorRunner Run(PasswordCheckTask task, std::shared_ptr<platform::SecretString> password);
};

} // namespace kwo
