/*
 * Checks that the start-up component keeps the session controller disabled until the needed
 * permissions are granted, showing what is missing and repeating the request on a timer.
 * Permission answers, API level and screen settings are process-wide fakes, so a test sets them
 * before it builds a StartScene. Frames are then stepped by hand, and the controller's enabled
 * state, its dialog and the request counts show how far the start has come.
 */
#include "session/StartScript.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Permissions.h"
#include "platform/device/Screen.h"
#include "session/SessionScene.h"

#include <gtest/gtest.h>

namespace kwo::test {
namespace {

using platform::Permissions;

class StartScriptTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // These settings outlive the scene; a denial or API level left behind would change the
        // next test.
        Permissions::Reset();
        platform::DeviceInfo::Reset();
        platform::Screen::Reset();
    }
    // The controller starts enabled, as in the scene; the start-up component
    // must hold it back.
    static StartScript* AddStart(SessionScene& s)
    {
        platform::Scene::Scope current(s.GetScene());
        auto obj = platform::GameObject::Create("Start");
        auto* start = obj->AddComponent<StartScript>();
        return start;
    }
    static std::unique_ptr<SessionScene> MakeScene()
    {
        auto s = std::make_unique<SessionScene>(true, true);
        return s;
    }
};

// Builds the session scene with the start-up component wired in before the
// components wake, as the main scene does.
class StartScene : public SessionScene {
public:
    StartScene()
        : SessionScene(true, true)
    {
        platform::Scene::Scope current(GetScene());
        // Holds back waking until the constructor ends, so MainScriptObj is already assigned when
        // the start-up component wakes and disables the controller. No frame is needed for that.
        platform::Scene::LoadScope load(GetScene());
        auto obj = platform::GameObject::Create("Start");
        mStart = obj->AddComponent<StartScript>();
        mStart->MainScriptObj = &Main();
        // The controller is already awake here; the start-up component
        // disables it at its own creation.
    }
    StartScript* mStart = nullptr;
};

TEST_F(StartScriptTest, AllPermissionsGrantedEnablesTheControllerAtOnceWithoutRequests)
{
    // Both screen settings start at values other than the expected ones, so the checks below prove
    // that the component changed them.
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::NeverSleep);
    platform::Screen::SetOrientation(platform::ScreenOrientation::Portrait);
    StartScene s;
    EXPECT_FALSE(s.Main().Enabled()) << "held back at creation";
    EXPECT_EQ(platform::Screen::SleepTimeoutSetting(), platform::SleepTimeout::SystemSetting);
    EXPECT_EQ(platform::Screen::Orientation(), platform::ScreenOrientation::AutoRotation);

    s.Step(3);
    EXPECT_TRUE(s.mStart->IsDone());
    EXPECT_TRUE(s.Main().Enabled());
    EXPECT_FALSE(s.Main().IsErrorDialogShown());
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 0);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kBluetoothScan), 0);
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "AdminLoginPage") << "Init ran once enabled";
}

TEST_F(StartScriptTest, ApiLevelChoosesWhichBluetoothPermissionIsAskedFor)
{
    struct Case {
        int apiLevel;
        std::string_view asked;
        std::string_view notAsked;
        const char* message;
    };
    const Case cases[] = {
        {30, Permissions::kFineLocation, Permissions::kBluetoothScan, StartScript::mcLocationMissing.c_str()},
        {31, Permissions::kBluetoothScan, Permissions::kFineLocation,
            StartScript::mcBluetoothScanMissing.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apiLevel);
        // Clears the grant and the request counts of the previous row.
        Permissions::Reset();
        platform::DeviceInfo::SetApiLevel(c.apiLevel);
        // Both are denied in both rows, so the API level alone decides which one is asked for:
        // location at 30, Bluetooth scan at 31.
        Permissions::Deny(Permissions::kFineLocation);
        Permissions::Deny(Permissions::kBluetoothScan);
        StartScene s;
        // Two frames are about 0.03 s, so the message must appear well before the first request at
        // 1.5 s.
        s.Step(2);
        EXPECT_EQ(s.Main().ErrorDialogMessage(), c.message);
        EXPECT_TRUE(s.Main().IsErrorDialogShown());
        EXPECT_EQ(s.Main().PageHeaderText(), "Berechtigung");
        s.Step(100); // 1.67 s: one request
        EXPECT_EQ(Permissions::RequestCount(c.asked), 1);
        EXPECT_EQ(Permissions::RequestCount(c.notAsked), 0);
        EXPECT_FALSE(s.Main().Enabled());

        // The other permission stays denied, and the controller must start all the same.
        Permissions::Grant(c.asked);
        s.Step(100);
        EXPECT_TRUE(s.Main().Enabled());
        EXPECT_FALSE(s.Main().IsErrorDialogShown());
    }
}

TEST_F(StartScriptTest, DeniedCameraKeepsTheMessageAndRepeatsTheRequestEveryOneAndAHalfSeconds)
{
    Permissions::Deny(Permissions::kCamera);
    StartScene s;
    s.Step(1, 0.01f);
    EXPECT_EQ(s.Main().ErrorDialogMessage(), "Berechtigung fehlt: Kamera");
    // The clock reaches 1.41 s here, still short of 1.5 s; the 0.2 s step after it reaches 1.61 s
    // and brings the first request.
    s.Step(1, 1.4f);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 0) << "the first request waits 1.5 s";
    s.Step(1, 0.2f);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 1);
    // Eight more seconds. A 1.5 s wait takes two frames of 0.8 s, so about five further requests
    // fit; the bounds leave room for how the waits fall on the frames.
    for (int i = 0; i < 10; ++i)
        s.Step(1, 0.8f);
    EXPECT_GE(Permissions::RequestCount(Permissions::kCamera), 4);
    EXPECT_LE(Permissions::RequestCount(Permissions::kCamera), 6);
    EXPECT_EQ(s.Main().ErrorDialogMessage(), "Berechtigung fehlt: Kamera");
    EXPECT_FALSE(s.Main().Enabled());

    // The user allows it in the phone's settings; the loop goes on.
    Permissions::SetGrantOnRequest(true);
    // Five seconds hold more than one wait: one for the request that is now granted, and time for
    // the loop to notice it.
    s.Step(10, 0.5f);
    EXPECT_TRUE(s.Main().Enabled());
}

TEST_F(StartScriptTest, LockedAppOnlyPollsAndUnreadableApiLevelLeavesTheControllerDisabled)
{
    {
        // The block ends the locked scene before the next one is built, because both use the same
        // static controller instance and settings store.
        Permissions::Deny(Permissions::kCamera);
        StartScene s;
        s.Main().LockApp("Gesperrt!");
        // Ten seconds would hold six requests at 1.5 s each, yet none may be made, and the lock
        // message must not give way to the camera one.
        s.Step(20, 0.5f);
        EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 0);
        EXPECT_EQ(s.Main().ErrorDialogMessage(), "Gesperrt!");
        EXPECT_FALSE(s.Main().Enabled());
    }
    // Lifts the camera denial, so the unreadable API level is the only thing left that can hold
    // the controller back.
    Permissions::Reset();
    platform::DeviceInfo::SetApiLevel(std::nullopt);
    StartScene s;
    s.Step(10);
    EXPECT_FALSE(s.mStart->IsDone());
    EXPECT_FALSE(s.Main().Enabled());
}

} // namespace
} // namespace kwo::test
