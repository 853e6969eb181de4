#include "screens/devices/CodeInfoPageScript.h"

#include "session/MainScript.h"
#include "platform/scene/GameObject.h"
#include "ui/Messages.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "store/Device.h"
#include "ui/PageSwitchScript.h"

namespace kwo {

using platform::Ref;

namespace {

void SetHeader(const std::string& text)
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(text);
}

} // namespace

void CodeInfoPageScript::RegisterMessages(platform::MessageTable<CodeInfoPageScript>& t)
{
    t.Add(msg::OnPageSwitchAwake, &CodeInfoPageScript::OnPageSwitchAwake);
}

void CodeInfoPageScript::Awake()
{
    if (!BackButton)
        return;
    const Ref<CodeInfoPageScript> self(this);
    mBackConnection = platform::ConnectTo(BackButton->OnClick(), self, &CodeInfoPageScript::OnBackButton);
}

void CodeInfoPageScript::OnDestroy()
{
    mBackConnection.Disconnect();
}

void CodeInfoPageScript::OnPageSwitchAwake(Ref<PageSwitchScript> pss)
{
    if (!pss)
        return;
    pss->AddActivatePageCallback(Ref<platform::GameObject>(&GetGameObject()),
        OnPageSwitchCallback::Bind(Ref<CodeInfoPageScript>(this), &CodeInfoPageScript::OnPageActive));
}

void CodeInfoPageScript::OnPageActive(PageSwitchScript&)
{
    SetHeader(mcPageHeader);
}

void CodeInfoPageScript::Init(const std::shared_ptr<Device>& device)
{
    SetHeader(mcPageHeader);
    mDevice = device;
    if (DeviceName)
        DeviceName->SetText(device ? device->DeviceName() : std::string());
    if (PlaceNr)
        PlaceNr->SetText(device ? device->PlaceNr() : std::string());
    const std::string code = device ? device->GetCode() : std::string();
    if (Code)
        Code->SetText(code.empty() ? mcCodeError : mcCodePrefix + code);
}

void CodeInfoPageScript::OnBackButton()
{
    if (auto* pss = PageSwitchScript::MainSwitcher())
        pss->BackAndRemove();
}

} // namespace kwo
