#include "screens/devices/EditDeviceListElementScript.h"

#include "platform/scene/GameObject.h"
#include "screens/devices/EditDevicePageScript.h"

namespace kwo {

void EditDeviceListElementScript::OnDeviceButton()
{
    if (platform::GameObject* clone = SwitchTo(EditDevicePage))
        if (auto* editor = clone->GetComponent<EditDevicePageScript>())
            editor->Init(GetDevice());
}

} // namespace kwo
