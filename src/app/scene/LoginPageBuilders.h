// Builds the two login page templates, each a hint and the masked password
// field with its error label and "Anmelden" button, wired to its script.
// Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

// "AdminLoginPage", with AdminLoginPageScript.
platform::Ref<platform::GameObject> BuildAdminLoginPage(platform::Ref<platform::GameObject> parent);
// "UserLoginPage", with UserLoginPageScript.
platform::Ref<platform::GameObject> BuildUserLoginPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
