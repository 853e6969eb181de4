// The code screen ("PIN-CODE"): the name and place number of one device and
// its four-digit PIN code of the current UTC minute. The code is computed
// once, when a row opens the page; the page is destroyed when left, so each
// opening shows a fresh code. The line under the code counts down the
// seconds the code is still valid (its UTC minute) and, once that minute is
// over, says that the page must be opened again; under "Fehler!" it says why
// there is no code.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Signal.h"
#include "store/Forward.h"
#include "ui/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kwo {

class CodeInfoPageScript : public platform::Behaviour<CodeInfoPageScript> {
public:
    // ---- set in the scene ----
    platform::Ref<platform::InputField> DeviceName;
    platform::Ref<platform::InputField> PlaceNr;
    platform::Ref<platform::Text> Code;
    platform::Ref<platform::Text> CodeHint;
    platform::Ref<platform::Button> BackButton;

    inline static const std::string mcPageHeader = "PIN-CODE";
    inline static const std::string mcCodePrefix = "Code ";
    inline static const std::string mcCodeError = "Fehler!";
    inline static const std::string mcNoUsableKey = "Kein verwendbarer Schlüssel für dieses Gerät";
    inline static const std::string mcExpired = "Code abgelaufen – Seite neu öffnen";
    // "noch 42 s gültig"
    static std::string ValidityText(int seconds);

    CodeInfoPageScript() = default;

    static void RegisterMessages(platform::MessageTable<CodeInfoPageScript>& t);

    void OnPageSwitchAwake(platform::Ref<PageSwitchScript> pss);
    void OnPageActive(PageSwitchScript& pss);
    void Init(const std::shared_ptr<Device>& device);
    void OnBackButton();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(CodeInfoPageScript, platform::Component, DeviceName, PlaceNr, Code, CodeHint, BackButton)

private:
    void ShowValidity();

    std::weak_ptr<Device> mDevice;
    // The UTC minute the shown code belongs to (minutes since tick 0); none
    // while no code shows.
    std::optional<int64_t> mCodeMinute;
    // Seconds last written to the hint (-1: none, 0: expired), so the text
    // is only set when it changes.
    int mShownSeconds = -1;
    platform::Connection mBackConnection;
};

} // namespace kwo
