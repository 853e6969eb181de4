/*
 * Checks the watchdog that compares a stored time with the clock and wipes passwords and devices
 * when time has not moved forward. The parsing of the stored text is tested by itself; the other
 * tests run a session, put a time into the settings store, add the watchdog and look at what is
 * left. The fake clock moves only when a test steps or sets it, so stored and current times can be
 * compared exactly.
 */
#include "session/SessionScene.h"
#include "session/TimeWatchdogScript.h"

#include <gtest/gtest.h>

namespace kwo::test {
namespace {

TEST(TimeWatchdogParseTest, AcceptsOnlyDecimalTicksOfTheValidRange)
{
    struct Case {
        const char* text;
        std::optional<int64_t> ticks;
    };
    // The last accepted value is mcMaxTicks. One more, 3155378976000000000, still fits 64 bits and
    // is refused by range alone, while the two 20-digit rows do not fit at all. A leading plus is
    // accepted, a leading space is not.
    const Case cases[] = {
        {"0", 0},
        {"639000000000000000", 639000000000000000LL},
        {"+42", 42},
        {"3155378975999999999", TimeWatchdogScript::mcMaxTicks},
        {"3155378975999999999" /*max*/ "0", std::nullopt},
        {"3155378976000000000", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {" 12", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeWatchdogScript::ParseTicks(c.text), c.ticks);
    }
}

class TimeWatchdogTest : public ::testing::Test {
protected:
    // A logged-in session with a device, and the watchdog on the scene.
    static TimeWatchdogScript* AddWatchdog(SessionScene& s)
    {
        platform::Scene::Scope current(s.GetScene());
        return s.mApp->AddComponent<TimeWatchdogScript>();
    }
    static void LogInWithDevice(SessionScene& s)
    {
        // Each login is followed by Settle so that its page switch is over before the next step. A
        // failing ASSERT leaves only this helper, not the test that called it.
        s.Settle();
        ASSERT_EQ(s.Main().AdminLogin(kAdminPassword), LoginResultType::SUCCEEDED);
        s.Settle();
        ASSERT_EQ(s.Main().UserLogin(kUserPassword), LoginResultType::SUCCEEDED);
        s.Settle();
        DeviceListManagerScript::Instance()->AddDevice(
            std::make_shared<Device>("Merkur", "12", "DEV0001", "00112233445566778899AABBCCDDEEFF"));
    }
    static std::string StoredText()
    {
        return platform::Prefs::GetString(TimeWatchdogScript::mcTimeWatchdogKey);
    }
    static bool Wiped()
    {
        // True only when both are gone; a device or an admin password left over gives false.
        return DeviceListManagerScript::Instance()->GetDeviceList().empty()
            && !PasswordListManagerScript::Instance()->PasswordExists(PasswordType::ADMIN);
    }
};

TEST_F(TimeWatchdogTest, StoredTimeDecidesWhetherTheFirstPassWipes)
{
    struct Case {
        const char* name;
        // Stored text, relative to now when numeric.
        std::optional<int64_t> offsetTicks;
        // Used only when there is no offset; with neither of them the key is deleted.
        const char* text;
        bool wipes;
    };
    // The stored time must lie strictly before now: a minute ago passes, an equal time already
    // wipes.
    const Case cases[] = {
        {"a minute ago", -60 * platform::kTicksPerSecond, nullptr, false},
        {"equal to now", 0, nullptr, true},
        {"an hour ahead (clock turned back while closed)", 3600 * platform::kTicksPerSecond, nullptr, true},
        {"absent", std::nullopt, nullptr, true},
        {"not a number", std::nullopt, "gestern", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionScene s(true);
        LogInWithDevice(s);
        const int64_t now = platform::Time::UtcNowTicks();
        // Written before the watchdog is added, and no frame runs until CheckAndStore, so now is
        // the same moment for both.
        if (c.offsetTicks)
            platform::Prefs::SetString(
                TimeWatchdogScript::mcTimeWatchdogKey, std::to_string(now + *c.offsetTicks));
        else if (c.text)
            platform::Prefs::SetString(TimeWatchdogScript::mcTimeWatchdogKey, c.text);
        else
            platform::Prefs::DeleteKey(TimeWatchdogScript::mcTimeWatchdogKey);

        // One pass at a fixed moment, so "equal to now" is exact.
        EXPECT_EQ(AddWatchdog(s)->CheckAndStore(), c.wipes);
        EXPECT_EQ(Wiped(), c.wipes);
        // The pass stores the current time whether or not it wiped.
        EXPECT_EQ(StoredText(), std::to_string(now));
        if (c.wipes) {
            s.Settle();
            EXPECT_EQ(s.CurrentName(), "ChangeAdminPasswordPage") << "the first-run set-up follows the wipe";
            EXPECT_FALSE(Crypt::IsInitialized());
        } else {
            EXPECT_EQ(s.CurrentName(), "DeviceInfoListPage");
        }
    }
}

TEST_F(TimeWatchdogTest, ClockTurnedBackWhileRunningWipesAtTheNextPassAndForwardDoesNot)
{
    SessionScene s(true);
    LogInWithDevice(s);
    // A stored time one second old lets the first pass succeed; without it the missing key would
    // wipe at once.
    platform::Prefs::SetString(TimeWatchdogScript::mcTimeWatchdogKey,
        std::to_string(platform::Time::UtcNowTicks() - platform::kTicksPerSecond));
    AddWatchdog(s);
    s.Step(2);
    ASSERT_FALSE(Wiped());

    // Forward by a day: the next pass only stores the new time.
    s.Clock().SetUtcTicks(s.Clock().UtcNowTicks() + 86400 * platform::kTicksPerSecond);
    // 3660 frames of 1/60 s are 61 s, just over the one-minute interval, so one more pass is
    // certain to run.
    s.Step(60 * 61, 1.0f / 60.0f);
    EXPECT_FALSE(Wiped());
    const int64_t storedAfterForward = *TimeWatchdogScript::ParseTicks(StoredText());
    // A time stored before the jump would be about a day old; one at most 61 s old can only come
    // from a pass after it.
    EXPECT_GT(storedAfterForward, platform::Time::UtcNowTicks() - 61 * platform::kTicksPerSecond);

    // Back by an hour: not before the next pass, then everything goes.
    s.Clock().SetUtcTicks(s.Clock().UtcNowTicks() - 3600 * platform::kTicksPerSecond);
    // The last pass was about a second ago, so these ten frames, a sixth of a second, stay far
    // from the next one.
    s.Step(10);
    EXPECT_FALSE(Wiped()) << "the check runs once a minute, not every frame";
    s.Step(60 * 61, 1.0f / 60.0f);
    EXPECT_TRUE(Wiped());
    s.Settle();
    EXPECT_EQ(s.CurrentName(), "ChangeAdminPasswordPage");
}

TEST_F(TimeWatchdogTest, WipeWhileNobodyIsLoggedInKeepsTheCurrentPage)
{
    SessionScene s(true);
    s.Settle();
    AddWatchdog(s);
    // The fresh store holds no time, so the first pass wipes. No device was added either, which
    // leaves the admin password to decide Wiped().
    s.Step(2);
    EXPECT_TRUE(Wiped());
    s.Settle();
    // A single history entry shows that the wipe switched to no other page.
    EXPECT_EQ(s.HistoryNames(), "AdminLoginPage");
}

} // namespace
} // namespace kwo::test
