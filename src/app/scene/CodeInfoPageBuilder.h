// Builds the code screen template ("CodeInfoPage"): the device's name and
// place number in read-only fields, its PIN code in large type and the
// "Zurück" button, wired to CodeInfoPageScript. Returned inactive, for the
// page switcher.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildCodeInfoPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
