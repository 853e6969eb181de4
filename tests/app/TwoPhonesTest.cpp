// Two whole apps in one process, as the phone-to-phone transfer tests run
// them: each with its own data folder, store, passwords, cipher, screen and
// page switcher. What one phone does must never reach the other.
#include "AppHarness.h"

#include "screens/devices/DeviceInfoListElementScript.h"
#include "screens/devices/DeviceInfoListPageScript.h"
#include "session/DeviceListManagerScript.h"
#include "session/PasswordListManagerScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kwo::test {
namespace {

using platform::InputField;

struct Phone {
    const char* admin;
    const char* user;
    std::vector<AppHarness::SeedDevice> devices;
};
const Phone kPhoneA{
    "Werkstatt2026a", "1357", {{"Merkur Disc", "12", "KWO-4711", "00112233445566778899AABBCCDDEEFF"}}};
const Phone kPhoneB{"Aussendienst26b", "8642",
    {{"Triomint Würfelglück", "2", "KWO-0002", "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
        {"Löwen Großes Rad", "7", "KWO-0007", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"}}};

std::vector<std::string> NamesOf(const Phone& phone)
{
    std::vector<std::string> names;
    for (const auto& d : phone.devices)
        names.push_back(d.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the code page of the device, reads the code and goes back to the
// list. The row is pressed from test code, so the phone is made current
// first: what the press does belongs to that phone.
std::string CodeOnPhone(AppHarness& phone, const AppHarness::SeedDevice& device)
{
    auto current = phone.MakeCurrent();
    auto* list = phone.CurrentClone()->GetComponent<DeviceInfoListPageScript>();
    if (!list)
        return "<no device list>";
    for (const auto& row : list->Rows())
        if (row->DeviceName->GetText() == device.name)
            row->DeviceButton->Press();
    phone.Settle();
    if (phone.CurrentPage() != "CodeInfoPage")
        return "<on " + phone.CurrentPage() + ">";
    const std::string code = phone.TextOf("Code");
    phone.Press("BackButton");
    phone.Settle();
    return code;
}

// Both phones seeded and booted, the first steps of each interleaved.
void StartBoth(AppHarness& a, AppHarness& b)
{
    a.Seed(kPhoneA.devices, kPhoneA.admin, kPhoneA.user);
    b.Seed(kPhoneB.devices, kPhoneB.admin, kPhoneB.user);
    a.Boot();
    b.Boot();
    ASSERT_EQ(a.CurrentPage(), "AdminLoginPage");
    ASSERT_EQ(b.CurrentPage(), "AdminLoginPage");
}

TEST(TwoPhonesTest, EachPhoneLogsInWithItsOwnPasswordsAndShowsItsOwnDevicesAndCodes)
{
    AppHarness a;
    AppHarness b;
    ASSERT_EQ(&a.H().Clock(), &b.H().Clock()) << "two phones side by side see the same time";
    ASSERT_NO_FATAL_FAILURE(StartBoth(a, b));
    EXPECT_NE(&a.Main(), &b.Main());
    {
        auto current = a.MakeCurrent();
        EXPECT_EQ(MainScript::Instance(), &a.Main());
        EXPECT_EQ(PageSwitchScript::MainSwitcher(), &a.Switcher());
    }
    {
        auto current = b.MakeCurrent();
        EXPECT_EQ(MainScript::Instance(), &b.Main());
        EXPECT_EQ(PageSwitchScript::MainSwitcher(), &b.Switcher());
    }

    // The other phone's administrator password is a wrong one here.
    a.LogInOnPage(kPhoneB.admin);
    EXPECT_EQ(a.CurrentPage(), "AdminLoginPage");
    EXPECT_EQ(a.TextOf("Error"), "Ungültiges Passwort!");
    EXPECT_FALSE(Crypt::IsInitialized());

    // Logging in on A leaves B at its login, without a cipher.
    a.LogInOnPage(kPhoneA.admin);
    ASSERT_EQ(a.CurrentPage(), "UserLoginPage");
    EXPECT_TRUE(Crypt::IsInitialized());
    b.Step();
    EXPECT_EQ(b.CurrentPage(), "AdminLoginPage");
    EXPECT_FALSE(Crypt::IsInitialized());
    EXPECT_FALSE(b.Main().IsAdminLoggedIn());

    // Interleaved: B's administrator login between A's two.
    b.LogInOnPage(kPhoneB.admin);
    ASSERT_EQ(b.CurrentPage(), "UserLoginPage");
    a.LogInOnPage(kPhoneB.user);
    EXPECT_EQ(a.CurrentPage(), "UserLoginPage") << "B's user password is not A's";
    a.LogInOnPage(kPhoneA.user);
    b.LogInOnPage(kPhoneB.user);
    ASSERT_EQ(a.CurrentPage(), "DeviceInfoListPage");
    ASSERT_EQ(b.CurrentPage(), "DeviceInfoListPage");

    EXPECT_EQ(a.RowNames(), NamesOf(kPhoneA));
    EXPECT_EQ(b.RowNames(), NamesOf(kPhoneB));
    for (auto [phone, device] : {std::pair{&a, kPhoneA.devices[0]}, std::pair{&b, kPhoneB.devices[1]}}) {
        SCOPED_TRACE(device.name);
        const std::string expected = ToolCode(device.id, device.key, phone->H().Clock().UtcNowTicks());
        ASSERT_EQ(expected.size(), 4u) << expected;
        EXPECT_EQ(CodeOnPhone(*phone, device), "Code " + expected);
        EXPECT_EQ(phone->CurrentPage(), "DeviceInfoListPage");
    }

    // Each store holds only its own phone's list.
    for (auto [phone, names] : {std::pair{&a, NamesOf(kPhoneA)}, std::pair{&b, NamesOf(kPhoneB)}}) {
        auto current = phone->MakeCurrent();
        std::vector<std::string> loaded;
        for (const auto& d : DeviceListManagerScript::Instance()->GetDeviceList())
            loaded.push_back(d->DeviceName());
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(loaded, names);
    }
}

// A goes to the background and comes back, B's frames running meanwhile.
void AwayAndBack(AppHarness& a, AppHarness& b)
{
    a.H().Background();
    b.Step(3);
    a.H().Foreground();
    b.Step(3);
    a.Settle();
}

// Phone B's state after A's action: still logged in on its list, its
// cipher, rows and stored data untouched, and its pages still switch.
void ExpectUntouched(AppHarness& b)
{
    b.Settle();
    EXPECT_EQ(b.CurrentPage(), "DeviceInfoListPage");
    EXPECT_TRUE(b.Main().IsAdminLoggedIn());
    EXPECT_TRUE(b.Main().IsUserLoggedIn());
    EXPECT_FALSE(b.Main().IsErrorDialogShown());
    EXPECT_EQ(b.RowNames(), NamesOf(kPhoneB));
    auto current = b.MakeCurrent();
    EXPECT_TRUE(Crypt::IsInitialized());
    EXPECT_FALSE(MainScript::IsAppLocked());
    EXPECT_TRUE(PasswordListManager().PasswordExists(PasswordType::ADMIN));
    EXPECT_EQ(DeviceListManager().GetDeviceList().size(), kPhoneB.devices.size());
    const std::string code = CodeOnPhone(b, kPhoneB.devices[0]);
    EXPECT_EQ(code.rfind("Code ", 0), 0u) << code;
}

TEST(TwoPhonesTest, LogoutWipeOrLockOnOnePhoneLeavesTheOtherAsItWas)
{
    struct Case {
        const char* name;
        // A's action, with B's frames running in between.
        std::function<void(AppHarness& a, AppHarness& b)> act;
        std::function<void(AppHarness& a)> expectOnA;
    };
    const Case cases[] = {
        {"background logs the user out", [](AppHarness& a, AppHarness& b) { AwayAndBack(a, b); },
            [](AppHarness& a) {
                EXPECT_EQ(a.CurrentPage(), "UserLoginPage");
                EXPECT_FALSE(a.Main().IsUserLoggedIn());
            }},
        {"clock turned back wipes everything",
            [](AppHarness& a, AppHarness& b) {
                a.H().Clock().SetUtcTicks(a.H().Clock().UtcNowTicks() - 3600 * platform::kTicksPerSecond);
                for (int i = 0; i < 61; ++i) {
                    a.H().StepSeconds(1);
                    b.Step();
                }
                a.Settle();
            },
            [](AppHarness& a) {
                EXPECT_EQ(a.CurrentPage(), "ChangeAdminPasswordPage");
                auto current = a.MakeCurrent();
                EXPECT_FALSE(Crypt::IsInitialized());
                EXPECT_FALSE(PasswordListManager().PasswordExists(PasswordType::ADMIN));
                EXPECT_TRUE(DeviceListManager().GetDeviceList().empty());
            }},
        {"failed integrity check locks the app",
            [](AppHarness& a, AppHarness& b) {
                {
                    auto current = a.MakeCurrent();
                    IntegrityCheck::SetProbe([] { return std::optional<std::string>("tampered"); });
                }
                AwayAndBack(a, b);
            },
            [](AppHarness& a) {
                EXPECT_TRUE(a.Main().IsErrorDialogShown());
                EXPECT_EQ(a.Main().ErrorDialogMessage(), IntegrityCheck::mcLockMessage);
                auto current = a.MakeCurrent();
                EXPECT_TRUE(MainScript::IsAppLocked());
                EXPECT_FALSE(Crypt::IsInitialized());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two clocks: turning A's back must not turn B's.
        AppHarness a;
        AppHarness b({.clock = std::make_shared<platform::FakeClock>()});
        ASSERT_NE(&a.H().Clock(), &b.H().Clock());
        ASSERT_NO_FATAL_FAILURE(StartBoth(a, b));
        ASSERT_NO_FATAL_FAILURE(a.LogInFully(kPhoneA.admin, kPhoneA.user));
        ASSERT_NO_FATAL_FAILURE(b.LogInFully(kPhoneB.admin, kPhoneB.user));

        c.act(a, b);
        c.expectOnA(a);
        ExpectUntouched(b);
    }
}

TEST(TwoPhonesTest, APhoneThatGoesLeavesTheOtherWorking)
{
    AppHarness b;
    {
        AppHarness a;
        ASSERT_NO_FATAL_FAILURE(StartBoth(a, b));
        ASSERT_NO_FATAL_FAILURE(a.LogInFully(kPhoneA.admin, kPhoneA.user));
    }
    // A was current last; with it gone, nothing of it is reachable.
    EXPECT_EQ(MainScript::Instance(), nullptr);
    ASSERT_NO_FATAL_FAILURE(b.LogInFully(kPhoneB.admin, kPhoneB.user));
    ExpectUntouched(b);
}

} // namespace
} // namespace kwo::test
