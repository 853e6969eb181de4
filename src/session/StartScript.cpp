#include "session/StartScript.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIWaitForSeconds.h"

namespace kwo {

StartScript::StartScript() = default;

void StartScript::RegisterMessages(platform::MessageTable<StartScript>& t)
{
    t.Add("OniOSWebCamPermissionCheck", &StartScript::OniOSWebCamPermissionCheck);
}

void StartScript::OniOSWebCamPermissionCheck(const std::string& permissionWasGranted)
{
    // The comparison is exact, so "True" or an empty text counts as a refusal. Until the first
    // answer the optional stays empty, which keeps "not answered" apart from "refused".
    miOSWebCamPermissionGrantedFlag = permissionWasGranted == "true";
}

void StartScript::Awake()
{
    if (MainScriptObj)
        MainScriptObj->SetEnabled(false);
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::SystemSetting);
    platform::Screen::SetOrientation(platform::ScreenOrientation::AutoRotation);
}

void StartScript::Start()
{
    mCors->StartCoroutine(CoroutineBody::Bind(platform::Ref<StartScript>(this), &StartScript::MainCoR));
}

void StartScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void StartScript::OnDestroy()
{
    mCors->Dispose();
}

CorRunner StartScript::MainCoR()
{
    if (auto* main = MainScript::Instance())
        main->SetPageHeader(mcPageHeader);

    // An unreadable level throws: the task ends with that error and the
    // controller stays disabled.
    const int32_t apiLevel = platform::DeviceInfo::ApiLevel();

    struct Step {
        const std::string& mPermission;
        const std::string& mMessage;
    };
    // Level 30 selects the location permission, level 31 the scan permission. The steps hold
    // references, which stay valid across the waits because the strings are static members.
    const Step steps[] = {
        {mcCameraPermission, mcCameraMissing},
        apiLevel <= mcLastLocationApiLevel ? Step{mcFineLocationPermission, mcLocationMissing}
                                           : Step{mcBluetoothScanPermission, mcBluetoothScanMissing},
    };
    for (const Step& step : steps) {
        // The test comes first: a granted permission is never requested.
        while (!platform::Permissions::Has(step.mPermission)) {
            if (auto* main = MainScript::Instance())
                main->ShowErrorDialog(true, step.mMessage);
            // While the app is locked no request is made, but the loop still tests the permission
            // again on its next pass. Otherwise the dialog stands for 1.5 seconds before the
            // system is asked.
            if (!MainScript::IsAppLocked()) {
                co_yield std::make_shared<YIWaitForSeconds>(mcRequestInterval);
                platform::Permissions::Request(step.mPermission);
            }
            // Hands control back before the next test; without it a locked app would spin here for
            // ever within one update.
            co_yield nullptr;
        }
    }

    if (auto* main = MainScript::Instance())
        main->ShowErrorDialog(false, "");
    if (MainScriptObj)
        MainScriptObj->SetEnabled(true);
    mDoneFlag = true;
}

void iOSCameraPermission::VerifyPermission(
    const std::string& /*objectName*/, const std::string& /*handlerName*/)
{
}

} // namespace kwo
