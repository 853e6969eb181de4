#include "screens/devices/EditDeviceListElementScript.h"

#include "platform/scene/GameObject.h"
#include "screens/devices/EditDevicePageScript.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

void EditDeviceListElementScript::OnDeviceButton()
{
    PageSwitchScript* pss = PageSwitchScript::MainSwitcher();
    if (!pss || !EditDevicePage)
        return;
    // Switch makes the page clone before it returns, so the editor holds
    // its device before it slides in.
    pss->Switch(EditDevicePage);
    const platform::Ref<platform::GameObject> clone = pss->GetPageClone(EditDevicePage);
    if (!clone)
        return;
    if (auto* editor = clone->GetComponent<EditDevicePageScript>())
        editor->Init(GetDevice());
}

} // namespace kwo
