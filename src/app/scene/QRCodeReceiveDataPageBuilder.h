// The receive screen: the camera picture (a sprite, kept inside its place
// on the page), the percentage under it with one mark per piece, a hint
// and the cancel button.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace kwo {

platform::Ref<platform::GameObject> BuildQRCodeReceiveDataPage(platform::Ref<platform::GameObject> parent);

} // namespace kwo
