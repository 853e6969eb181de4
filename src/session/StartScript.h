// The first component to act at start-up: it keeps the session controller
// disabled, sets the screen behaviour and then insists, in a loop, on the
// runtime permissions the app needs (the camera, and the location or
// nearby-devices permission for Bluetooth LE scanning, by API level). While
// one is missing the error dialog names it and the request is repeated every
// 1.5 seconds; once all are granted the controller is enabled, and its Init
// decides between the first-run set-up and the administrator login.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "session/MainScript.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <optional>
#include <string>

namespace kwo {

class StartScript : public platform::Behaviour<StartScript> {
public:
    // ---- set in the scene ----
    platform::Ref<MainScript> MainScriptObj;

    inline static const std::string mcPageHeader = "Berechtigung";
    inline static const std::string mcCameraPermission = "android.permission.CAMERA";
    inline static const std::string mcFineLocationPermission = "android.permission.ACCESS_FINE_LOCATION";
    inline static const std::string mcBluetoothScanPermission = "android.permission.BLUETOOTH_SCAN";
    inline static const std::string mcCameraMissing = "Berechtigung fehlt: Kamera";
    inline static const std::string mcLocationMissing
        = "Berechtigung fehlt: Standort (für Bluetooth notwendig)";
    inline static const std::string mcBluetoothScanMissing
        = "Berechtigung fehlt: Geräte in der Nähe (für Bluetooth notwendig)";
    // The last API level at which Bluetooth scanning needs the location permission.
    static constexpr int32_t mcLastLocationApiLevel = 30;
    static constexpr float mcRequestInterval = 1.5f;

    StartScript();

    // The answer of the iOS camera-permission plug-in ("true" or not).
    void OniOSWebCamPermissionCheck(const std::string& permissionWasGranted);
    std::optional<bool> IOSWebCamPermissionGranted() const { return miOSWebCamPermissionGrantedFlag; }
    // True once the controller has been enabled.
    bool IsDone() const { return mDoneFlag; }

    static void RegisterMessages(platform::MessageTable<StartScript>& t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    KWO_SCENE_FIELDS(StartScript, platform::Component, MainScriptObj)

private:
    CorRunner MainCoR();

    OwnedScheduler mCors;
    std::optional<bool> miOSWebCamPermissionGrantedFlag;
    bool mDoneFlag = false;
};

// Entry point of the iOS camera-permission plug-in; the desktop and Android
// builds have no such plug-in and do nothing.
class iOSCameraPermission {
public:
    static void VerifyPermission(const std::string& objectName, const std::string& handlerName);
};

} // namespace kwo
