// A stand-in for the BlueZ daemon on a D-Bus bus: the objects a Bluetooth
// LE central sees of one adapter and one PIN display, as BlueZ's D-Bus API
// documents them.
//
//   /                                   org.freedesktop.DBus.ObjectManager
//   /org/bluez/hci0                     org.bluez.Adapter1
//   /org/bluez/hci0/dev_XX_..._XX       org.bluez.Device1 (from the first discovery on)
//     .../service000a[/char000b]        Device Information, manufacturer name
//     .../service0010[/char0011,0014]   the display's data service: its data
//                                       characteristic (write, notify) and a
//                                       second one a client must not pick
//
// The GATT objects exist while the display is connected, as with a device
// BlueZ keeps no cache for. Every call runs on the loop's thread; the
// listener hears what a display would see and is called there too.
#pragma once

#include "platform/ble/DbusLoop.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::tool {

struct FakeBluezOptions {
    // The advertised name; empty: the display advertises none.
    std::string mName = "KWO Pin Display";
    std::string mAddress = "00:1E:C0:4A:7B:21";
    bool mAdapterFlag = true;
    bool mPoweredFlag = true;
    bool mDisplayFlag = true;
    // Write requests confirmed on each link before the display goes
    // silent (taking the rest without an answer); -1: all.
    int mConfirmCount = -1;
    std::chrono::milliseconds mConfirmDelay{0};
    // The display drops the link after confirming this many writes (0: never).
    int mDisconnectAfterWrites = 0;
    // When the display drops the link, its services go at once and the
    // link this much later (0: together), as BlueZ may signal them.
    std::chrono::milliseconds mServicesGoneFirst{0};
    // Every UUID reported in upper case (BlueZ itself reports lower case).
    bool mUpperCaseUuidsFlag = false;
    // Other peripherals advertising beside the display ("" for one
    // without a name); they refuse connections.
    std::vector<std::string> mOthers;
};

class FakeBluezListener {
public:
    virtual ~FakeBluezListener() = default;
    virtual void OnDiscovery(bool onFlag) = 0;
    // byDisplayFlag: the display dropped the link (not asked to).
    virtual void OnConnection(bool connectedFlag, bool byDisplayFlag) = 0;
    virtual void OnNotify(bool onFlag) = 0;
    // One write to the data characteristic; `type` is the option as sent
    // ("" when none was).
    virtual void OnWrite(std::span<const uint8_t> value, std::string_view type) = 0;
    // A write to another characteristic of the data service.
    virtual void OnOtherWrite(std::string_view uuid) = 0;
};

class FakeBluez {
public:
    static constexpr const char* mcServiceUuid = "49535343-fe7d-4ae5-8fa9-9fafd205e455";
    static constexpr const char* mcDataCharacteristicUuid = "49535343-1e4d-4bd9-ba61-23c647249616";
    static constexpr const char* mcOtherCharacteristicUuid = "49535343-8841-43f4-a8d4-ecbe34729bb3";

    // Loop thread only; the loop and the listener outlive this object.
    FakeBluez(platform::DbusLoop& loop, FakeBluezOptions options, FakeBluezListener& listener);
    ~FakeBluez();
    FakeBluez(const FakeBluez&) = delete;
    FakeBluez& operator=(const FakeBluez&) = delete;

private:
    struct Attribute;
    void RegisterAdapter();
    void StartDiscovery();
    void StopDiscovery();
    void Advertise();
    void CreateDevice();
    void CreateOthers();
    std::string Uuid(const char* uuid) const;
    void Connect(sdbus::Result<>&& result);
    void Disconnect();
    void ResolveServices();
    void DropLink(bool byDisplayFlag);
    // The link is down: the display is no longer connected.
    void EndLink(bool byDisplayFlag);
    void WriteValue(sdbus::Result<>&& result, const std::vector<uint8_t>& value,
        const std::map<std::string, sdbus::Variant>& options);
    void Confirm(std::shared_ptr<sdbus::Result<>> result, uint64_t link);
    void RequireConnected() const;
    std::string AdapterPath() const { return "/org/bluez/hci0"; }
    std::string DevicePath() const;
    std::unique_ptr<sdbus::IObject> MakeService(const std::string& path, const std::string& uuid);
    std::unique_ptr<sdbus::IObject> MakeCharacteristic(
        const std::string& path, const std::string& servicePath, const std::string& uuid, bool dataFlag);

    platform::DbusLoop& mLoop;
    FakeBluezOptions mOptions;
    FakeBluezListener& mListener;
    std::unique_ptr<sdbus::IObject> mRoot;
    std::unique_ptr<sdbus::IObject> mAdapter;
    std::unique_ptr<sdbus::IObject> mDevice;
    std::vector<std::unique_ptr<sdbus::IObject>> mOthers;
    std::vector<std::unique_ptr<sdbus::IObject>> mGatt;
    sdbus::IObject* mDataCharacteristic = nullptr;
    bool mPoweredFlag = true;
    bool mDiscoveringFlag = false;
    bool mConnectedFlag = false;
    bool mServicesResolvedFlag = false;
    bool mNotifyingFlag = false;
    int16_t mRssi = -58;
    std::vector<uint8_t> mValue;
    int mWritesConfirmed = 0;
    int mWritesTaken = 0;
    // Counts links, so a confirmation due for a link that has gone is not
    // delivered on the next one.
    uint64_t mLink = 0;
    std::vector<std::shared_ptr<sdbus::Result<>>> mHeldWrites;
    // Shared with the timers this object posts: false once it is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace kwo::tool
