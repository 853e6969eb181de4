#include "screens/devices/DeviceInfoListElementScript.h"

#include "platform/scene/GameObject.h"
#include "screens/devices/CodeInfoPageScript.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

void DeviceInfoListElementScript::OnDeviceButton()
{
    PageSwitchScript* pss = PageSwitchScript::MainSwitcher();
    if (!pss || !CodeInfoPage)
        return;
    // Switch makes the page clone before it returns, so the clone can be
    // filled in before it slides in.
    pss->Switch(CodeInfoPage);
    const platform::Ref<platform::GameObject> clone = pss->GetPageClone(CodeInfoPage);
    if (!clone)
        return;
    if (auto* codePage = clone->GetComponent<CodeInfoPageScript>())
        codePage->Init(GetDevice());
}

} // namespace kwo
