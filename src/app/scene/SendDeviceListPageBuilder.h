// The send list page: the selectable device rows, the "Zurück" button and,
// in one place of the bar, the send or the select-all button.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildSendDeviceListPage(
    platform::Ref<platform::GameObject> parent, platform::Ref<platform::GameObject> qrCodeSendDataPage);

} // namespace kwo
