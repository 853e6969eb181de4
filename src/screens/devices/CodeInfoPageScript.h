// The code screen ("PIN-CODE"): the name and place number of one device and
// its four-digit PIN code of the current UTC minute. The code is computed
// once, when a row opens the page; the page is destroyed when left, so each
// opening shows a fresh code.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "store/Forward.h"
#include "ui/Forward.h"

#include <memory>
#include <string>

namespace kwo {

class CodeInfoPageScript : public platform::Behaviour<CodeInfoPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> DeviceName;
    platform::Ref<platform::InputField> PlaceNr;
    platform::Ref<platform::Text> Code;
    platform::Ref<platform::Button> BackButton;

    inline static const std::string mcPageHeader = "PIN-CODE";
    inline static const std::string mcCodePrefix = "Code ";
    inline static const std::string mcCodeError = "Fehler!";

    CodeInfoPageScript() = default;

    static void RegisterMessages(platform::MessageTable<CodeInfoPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void Init(const std::shared_ptr<Device>& device);
    void OnBackButton();

    void Awake() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(CodeInfoPageScript, platform::Component, DeviceName, PlaceNr, Code, BackButton)

private:
    std::weak_ptr<Device> mDevice;
    platform::Connection mBackConnection;
};

} // namespace kwo
