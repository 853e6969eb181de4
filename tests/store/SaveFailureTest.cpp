// A failed save loses changes if nobody hears of it; it must be reported in
// every build, also where the switchable development log writes nothing.
#include "StoreFixture.h"

#include "platform/base/Log.h"
#include "store/DeviceListManager.h"
#include "store/PasswordListManager.h"
#include "store/SimplifiedLogin.h"
#include "util/DebugScript.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kwo::test {
namespace {

class SaveFailureTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // A release build's development log: nothing through DebugScript.
        DebugScript::DebugEnabledFlag = false;
        platform::Log::SetSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Error)
                mErrors.emplace_back(line);
        });
    }
    void TearDown() override
    {
        Unblock();
        platform::Log::SetSink({});
        DebugScript::DebugEnabledFlag = true;
        StoreFixture::TearDown();
    }
    // Another connection holds the write lock; the store gives up at once.
    void Block()
    {
        platform::Prefs::Store()->SetBusyTimeout(std::chrono::milliseconds(0));
        ASSERT_EQ(sqlite3_open((mFolder / "prefs.sqlite").c_str(), &mBlocker), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(mBlocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Unblock()
    {
        if (mBlocker) {
            sqlite3_exec(mBlocker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(mBlocker);
            mBlocker = nullptr;
        }
    }

    std::vector<std::string> mErrors;
    sqlite3* mBlocker = nullptr;
};

TEST_F(SaveFailureTest, EveryFailedSaveIsReportedWithTheDevelopmentLogOff)
{
    InstallMasterKey(7);
    DeviceListManager devices;
    PasswordListManager passwords;
    const struct {
        const char* what;
        const char* key;
        std::function<void()> change;
    } cases[] = {
        {"device list", "MZ7CGDeviceList",
            [&] {
                devices.AddDevice(std::make_shared<Device>(
                    "Name", "001", "A00000000001", "00112233445566778899aabbccddeeff"));
            }},
        {"password list", "MZ7CGPasswordList", [&] { passwords.AddPassword(PasswordType::USER, "4711"); }},
        {"deleted record", "MZ7CGDeviceList", [&] { devices.DeleteAll(); }},
        {"simplified login", "SimplifiedPassword", [&] { SimplifiedLogin::ResetPassword(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Something to write, so the blocked save has work to fail at.
        platform::Prefs::SetString("pending", c.what);
        Block();
        mErrors.clear();
        c.change();
        Unblock();
        // The store's own line says that a save failed; which record was
        // lost is what the operator needs.
        const bool named = std::any_of(mErrors.begin(), mErrors.end(),
            [&](const std::string& line) { return line.find(c.key) != std::string::npos; });
        EXPECT_TRUE(named) << "no error names the record that was not saved";
        ASSERT_TRUE(platform::Prefs::Save()) << "the change stays pending for the next save";
    }
}

} // namespace
} // namespace kwo::test
