// Builds the simplified-login page template ("SimplifiedLoginPage"): an
// explanation, the on/off switch, the administrator password field with its
// message and the buttons "Übernehmen" and "Abbrechen", wired to
// SimplifiedLoginPageScript. Returned inactive, for the page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildSimplifiedLoginPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
