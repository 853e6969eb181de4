// Builds a change-password page template for one password type:
// "ChangeAdminPasswordPage" or "ChangeUserPasswordPage", with the fields
// "Neues Passwort" and "Passwort wiederholen", the message under them and
// the buttons "Übernehmen" and "Abbrechen", wired to
// ChangePasswordPageScript. Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "store/PasswordType.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildChangePasswordPage(
    platform::Ref<platform::GameObject> parent, PasswordType type);

} // namespace kwo
