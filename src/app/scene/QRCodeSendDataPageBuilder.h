// The QR display page: the code as large as the page allows (between the
// header and the caption), "Teil i von n" under it and the cancel button.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildQRCodeSendDataPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
