#include "screens/devices/DeviceInfoListElementScript.h"

#include "platform/scene/GameObject.h"
#include "screens/devices/CodeInfoPageScript.h"

namespace kwo {

void DeviceInfoListElementScript::OnDeviceButton()
{
    if (platform::GameObject* clone = SwitchTo(CodeInfoPage))
        if (auto* codePage = clone->GetComponent<CodeInfoPageScript>())
            codePage->Init(GetDevice());
}

} // namespace kwo
