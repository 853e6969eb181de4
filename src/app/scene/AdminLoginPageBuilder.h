// Builds the administrator login page template ("AdminLoginPage"): a hint,
// the masked password field with its error label, wired to
// AdminLoginPageScript. Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildAdminLoginPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
