// Builds the user login page template ("UserLoginPage"): a hint and the
// masked password field with its error label, wired to UserLoginPageScript.
// Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildUserLoginPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
